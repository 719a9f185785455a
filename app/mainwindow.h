#pragma once

#include "app/statusclock.h"
#include "app/outerplacement.h"
#include "app/twips.h"
#include "platform/deviceaccessprovider.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QSettings;
class QTableView;

namespace orvandel::app {

class ChartWindow;
class TemperatureTableModel;

// Orvandel's one window: a button that downloads the temperature log of the
// first logger on the bus, the table that shows it, and a status bar with
// the date and time. It owns the device-access provider for its whole life.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    using ProviderFactory = std::function<std::unique_ptr<platform::DeviceAccessProvider>()>;

    static QString title();

    // `settings` keeps the window's placement and must outlive the window;
    // `now` gives the status bar's clock its time.
    explicit MainWindow(QSettings &settings,
                        StatusClock::Clock now = &QDateTime::currentDateTime,
                        QWidget *parent = nullptr);
    ~MainWindow() override;

    // Readies the window to be shown, in this order: restores its placement,
    // creates the provider with `createProvider`, sets up the table. What
    // `createProvider` throws is let through, and the window is then unfit to
    // be shown.
    void load(const ProviderFactory &createProvider);

    platform::DeviceAccessProvider *accessProvider() const { return m_accessProvider.get(); }
    ChartWindow *chart() const { return m_chart.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setUpTable();
    void getTemperatureLog();
    void showMessage(const QString &text);
    void copySelection();
    void showSample(qsizetype index);
    void shadeSelection();

    QSettings &m_settings;
    // Every measure of the window, from the font it was made with.
    const TwipsScale m_twips;
    OuterPlacement m_placement;
    std::unique_ptr<platform::DeviceAccessProvider> m_accessProvider;
    TemperatureTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_getTemperatureLog = nullptr;
    QLabel *m_statusPanel = nullptr;
    QLabel *m_datePanel = nullptr;
    QLabel *m_timePanel = nullptr;
    StatusClock *m_clock = nullptr;
    std::unique_ptr<ChartWindow> m_chart;
    QAction *m_viewChart = nullptr;
    bool m_reopenChart = false;
};

} // namespace orvandel::app
