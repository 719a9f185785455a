#pragma once

#include "app/devicesilence.h"
#include "app/exportfilechooser.h"
#include "app/runstatus.h"
#include "app/statusclock.h"
#include "app/outerplacement.h"
#include "app/twips.h"
#include "platform/deviceaccessprovider.h"

#include <QMainWindow>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QSettings;
class QTableView;

namespace orvandel::app {

class BackgroundCopy;
class ArchiveShelf;
class BackgroundDownload;
class ChartWindow;
class ElidingLabel;
class ExportRun;
class OpenFileRun;
class ReportRun;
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

    // How long closing waits for a running download to give the adapter back,
    // counting only the time the run waits inside a device call.
    static constexpr int kGiveBackWaitMillis = 5000;
    // How long the window says that the adapter is still held before it ends
    // without being answered.
    static constexpr int kAdapterHeldNoticeMillis = 10000;

    // For a program whose event loop ended other than by closing this window
    // (a session manager's quit): stops a running download and waits for it
    // to give the adapter back, kGiveBackWaitMillis at most, so nothing it
    // uses goes from under it. A run still inside a device call after that is
    // left behind, as leftRunBehind() then says.
    void endRunAtExit();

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
    void showRunMessage(const QString &text);
    void answerRunMessage();
    // `shortText`: what the panel shows when `text` does not fit it.
    void setStatusText(const QString &text, const QString &shortText = QString());
    void copySelection();
    void exportLog();
    void showSample(qsizetype index);
    void showLog(log::TemperatureLog log);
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
    ElidingLabel *m_statusPanel = nullptr;
    QLabel *m_datePanel = nullptr;
    QLabel *m_timePanel = nullptr;
    StatusClock *m_clock = nullptr;
    QAction *m_export = nullptr;
    ExportFileChooser m_exportChooser;
    ExportRun *m_exportRun = nullptr;
    ReportRun *m_reportRun = nullptr;
    OpenFileRun *m_openFileRun = nullptr;
    std::unique_ptr<BackgroundCopy> m_copy;

    std::unique_ptr<BackgroundDownload> m_run;
    RunStatus m_runStatus;
    QElapsedTimer m_runClock;
    QTimer *m_progressPoll = nullptr;
    // Counted from a request to close while a run still goes.
    DeviceSilence m_silence;
    QProgressBar *m_progressBar = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QAction *m_cancelAction = nullptr;
    // The run's message while it waits to be read.
    QPointer<QMessageBox> m_runMessage;
    bool m_closeRequested = false;
    bool m_runLeftBehind = false;

    ArchiveShelf *m_archive = nullptr;

    std::unique_ptr<ChartWindow> m_chart;
    QAction *m_viewChart = nullptr;
    bool m_reopenChart = false;
    LogJudgement *m_judgement = nullptr;
};

} // namespace orvandel::app
