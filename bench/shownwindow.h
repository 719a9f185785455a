#pragma once

#include "benchprovider.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class QPushButton;
class QSettings;
class QTableView;

namespace orvandel::app {
class ArchiveShelf;
class MainWindow;
class TemperatureTableModel;
} // namespace orvandel::app

namespace orvandel::bench {

class PaintCounter;

// The program's own main window, shown on the current platform, its provider
// the stand-in component. Everything a user meets on pressing the button is
// the window's own code: the download, the table model, the view as the
// window configures it.
class ShownWindow final
{
public:
    ShownWindow();
    ~ShownWindow();
    ShownWindow(const ShownWindow &) = delete;
    ShownWindow &operator=(const ShownWindow &) = delete;

    BenchProvider &provider() { return *m_provider; }
    app::MainWindow &window() { return *m_window; }
    QTableView &grid() { return *m_grid; }
    app::TemperatureTableModel &model() { return *m_model; }

    // Back to the table of a window that has downloaded nothing.
    void clear();

    // Presses the button, then paints the table at once. Returns an empty
    // text when the table shows the downloaded log and was painted, else what
    // went wrong (a message box the window opened is closed and reported).
    QString downloadAndPaint();

    // Runs what waits in the event loop, paints included, and paints the
    // table if that did not; returns how many paints its rows received.
    int paint();

private:
    QTemporaryDir m_settingsFolder;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<app::MainWindow> m_window;
    BenchProvider *m_provider = nullptr;
    app::ArchiveShelf *m_archive = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_button = nullptr;
    app::TemperatureTableModel *m_model = nullptr;
    PaintCounter *m_viewportPaints = nullptr;
};

} // namespace orvandel::bench
