#pragma once

#include "app/exportfilechooser.h"
#include "app/runstatus.h"
#include "app/statusclock.h"
#include "app/outerplacement.h"
#include "app/twips.h"
#include "platform/deviceaccessprovider.h"

#include <QMainWindow>
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QSettings;
class QTableView;

namespace orvandel::app {

class BackgroundDownload;
class ChartWindow;
class LogJudgement;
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

    // Whether a download runs: from the press of the button until its worker
    // has given the adapter back (or been left behind at closing).
    bool isDownloading() const { return m_run != nullptr; }
    // Whether the window closed while its run was still inside a call of the
    // device-access component: that worker still holds the adapter, and the
    // program should end without waiting for it.
    bool leftRunBehind() const { return m_runLeftBehind; }

    // How long closing waits for a running download to give the adapter back.
    static constexpr int kGiveBackWaitMillis = 5000;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setUpTable();
    void getTemperatureLog();
    void cancelDownload();
    void showRunProgress();
    void finishDownload();
    void abandonDownload();
    void setStatusText(const QString &text);
    void showMessage(const QString &text);
    void copySelection();
    void exportLog();
    void showSample(qsizetype index);
    void shadeSelection();

    QSettings &m_settings;
    // Every measure of the window, from the font it was made with.
    const TwipsScale m_twips;
    OuterPlacement m_placement;
    // Shared with a running download, which may outlive the window.
    std::shared_ptr<platform::DeviceAccessProvider> m_accessProvider;
    TemperatureTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_getTemperatureLog = nullptr;
    QLabel *m_statusPanel = nullptr;
    QLabel *m_datePanel = nullptr;
    QLabel *m_timePanel = nullptr;
    StatusClock *m_clock = nullptr;
    QAction *m_export = nullptr;
    ExportFileChooser m_exportChooser;

    std::unique_ptr<BackgroundDownload> m_run;
    RunStatus m_runStatus;
    QElapsedTimer m_runClock;
    QTimer *m_progressPoll = nullptr;
    QTimer *m_giveBackWait = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QAction *m_cancelAction = nullptr;
    bool m_messageShown = false;
    bool m_closeRequested = false;
    bool m_runLeftBehind = false;

    std::unique_ptr<ChartWindow> m_chart;
    QAction *m_viewChart = nullptr;
    bool m_reopenChart = false;
    LogJudgement *m_judgement = nullptr;
};

} // namespace orvandel::app
