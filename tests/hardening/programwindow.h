#pragma once

#include "app/mainwindow.h"

#include <QStringList>

#include <memory>
#include <ostream>

class QSettings;
class QTableView;

namespace orvandel::hardening {

// What the temperature table shows, cell by cell, and its current cell.
struct TableSnapshot
{
    QStringList times;
    QStringList celsius;
    int currentRow = -1;
    int currentColumn = -1;

    friend bool operator==(const TableSnapshot &, const TableSnapshot &) = default;
};

void PrintTo(const TableSnapshot &table, std::ostream *out);

// The main window as the program opens it: placement from `store`, the
// device component loaded the way the program loads it, shown.
class ProgramWindow final
{
public:
    explicit ProgramWindow(QSettings &store);
    ~ProgramWindow();

    app::MainWindow &window() { return *m_window; }

    // Presses "Get Temperature Log"; returns when the download has ended.
    void getTemperatureLog();

    TableSnapshot table() const;

private:
    QTableView *grid() const;

    std::unique_ptr<app::MainWindow> m_window;
};

} // namespace orvandel::hardening
