#pragma once

#include "app/downloadrun.h"
#include "app/outerplacement.h"
#include "app/statusclock.h"
#include "app/twips.h"
#include "archive/archive.h"
#include "log/temperaturelog.h"
#include "log/temperatureunit.h"
#include "platform/deviceaccessprovider.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QPushButton;
class QSettings;

namespace orvandel::app {

class ArchiveShelf;
class AuditRecorder;
class ChartWindow;
class ExportRun;
class LogJudgement;
class LogTable;
class LoggerNaming;
class OpenFileRun;
class ReportRun;
class Signing;
class StatusBarRuns;
class StatusPanels;
class UnitChoice;

// Orvandel's one window: a button that downloads the temperature log of the
// first logger on the bus, the table that shows it, and a status bar with
// the date and time. It builds those and wires the features to them; each
// feature (the table, the download, the archive, its audit trail, the
// judgement, export, report, Open File) is an object of its own. It owns the
// device-access provider for its whole life.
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

    platform::DeviceAccessProvider *accessProvider() const { return m_download->provider(); }
    ChartWindow *chart() const { return m_chart.get(); }

    // Whether a download runs: from the press of the button until its worker
    // has given the adapter back (or been left behind at closing).
    bool isDownloading() const { return m_download->isRunning(); }
    // Whether the window closed while its run was still inside a call of the
    // device-access component: that worker still holds the adapter, and the
    // program should end without waiting for it.
    bool leftRunBehind() const { return m_download->leftBehind(); }

    static constexpr int kGiveBackWaitMillis = DownloadRun::kGiveBackWaitMillis;
    static constexpr int kAdapterHeldNoticeMillis = DownloadRun::kAdapterHeldNoticeMillis;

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
    void createClient();
    void createButton(QWidget *client);
    void createFeatures(QSettings &settings);
    void createMenus();
    void connectLogs();
    void connectRuns();
    void takeDownload();
    void sayKept(const archive::Archive::Saved &saved, qsizetype samples, const QString &shown,
                 const QString &notKept);
    void showLog(log::TemperatureLog log);
    void showUnit(log::TemperatureUnit unit);

    // Every measure of the window, from the font it was made with.
    const TwipsScale m_twips;
    OuterPlacement m_placement;
    LogTable *m_table = nullptr;
    QPushButton *m_getTemperatureLog = nullptr;
    StatusPanels *m_panels = nullptr;
    StatusBarRuns *m_runs = nullptr;

    DownloadRun *m_download = nullptr;
    ArchiveShelf *m_archive = nullptr;
    AuditRecorder *m_audit = nullptr;
    Signing *m_signing = nullptr;
    LoggerNaming *m_naming = nullptr;
    ExportRun *m_exportRun = nullptr;
    ReportRun *m_reportRun = nullptr;
    OpenFileRun *m_openFileRun = nullptr;
    LogJudgement *m_judgement = nullptr;
    UnitChoice *m_units = nullptr;
    std::unique_ptr<ChartWindow> m_chart;
    QAction *m_viewChart = nullptr;
};

} // namespace orvandel::app
