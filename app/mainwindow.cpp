#include "mainwindow.h"

#include "app/archiveshelf.h"
#include "app/auditrecorder.h"
#include "app/chartwindow.h"
#include "app/exportrun.h"
#include "app/helpmenu.h"
#include "app/loggernaming.h"
#include "app/logjudgement.h"
#include "app/logtable.h"
#include "app/openfilerun.h"
#include "app/plainmessage.h"
#include "app/reportrun.h"
#include "app/runstatus.h"
#include "app/signing.h"
#include "app/statusbarruns.h"
#include "app/statuspanels.h"
#include "app/temperaturetablemodel.h"
#include "app/unitchoice.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

#include <utility>

namespace orvandel::app {

namespace {

// Designed client area, below the menu bar.
constexpr int designedClientWidth = 4350;
constexpr int designedClientHeight = 3645;

} // namespace

QString MainWindow::title()
{
    return QStringLiteral("Orvandel");
}

MainWindow::MainWindow(QSettings &settings, StatusClock::Clock now, QWidget *parent)
    : QMainWindow(parent),
      m_twips(TwipsScale::forFont(font())),
      m_placement(*this, settings, WindowPlacement::Window::Main, m_twips)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(title());

    createClient();
    m_panels = new StatusPanels(*statusBar(), m_twips, std::move(now), this);
    m_runs = new StatusBarRuns(*this, *m_panels);
    createFeatures(settings);
    createMenus();
    connectLogs();
    connectRuns();

    resize(m_twips.toPixelsAcross(designedClientWidth),
           menuBar()->sizeHint().height() + m_twips.toPixelsDown(designedClientHeight));
}

MainWindow::~MainWindow()
{
    endRunAtExit();
}

void MainWindow::createClient()
{
    // No layout: the button and the table keep their designed places and
    // sizes whatever the window's size; only the status bar follows it.
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    // Created first, the table comes first in the tab order and so holds the
    // focus when the window opens.
    m_table = new LogTable(*client, m_twips, this);
    createButton(client);
    setTabOrder(&m_table->view(), m_getTemperatureLog);
    m_table->view().setFocus();
}

void MainWindow::createButton(QWidget *client)
{
    m_getTemperatureLog = new QPushButton(tr("&Get Temperature Log"), client);
    m_getTemperatureLog->setObjectName(QStringLiteral("GetTemperatureLog"));
    m_getTemperatureLog->setGeometry(m_twips.toPixels(360, 0, 1695, 375));
    m_getTemperatureLog->setAutoDefault(false);
    m_getTemperatureLog->setAccessibleName(tr("Get Temperature Log"));
    m_getTemperatureLog->setAccessibleDescription(
        tr("Downloads the temperature log of the first logger on the bus into the table"));
}

// Each run adds its progress to the status bar, in this order.
void MainWindow::createFeatures(QSettings &settings)
{
    m_archive = new ArchiveShelf(this);
    m_naming = new LoggerNaming(*this);
    // A window of its own, closed with this one.
    m_chart = std::make_unique<ChartWindow>(settings);
    m_chart->setLog(&m_table->model().log());
    m_judgement = new LogJudgement(settings, m_table->model(), *m_chart, *this);
    m_signing = new Signing(m_archive->location(), m_table->model(), *this);
    QStatusBar &bar = *statusBar();
    m_download = new DownloadRun(*this, bar, m_twips, this);
    m_exportRun = new ExportRun(m_table->model(), *this, bar, m_twips, this);
    m_reportRun = new ReportRun(bar, m_twips, m_archive->location(), this);
    m_openFileRun = new OpenFileRun(*this, bar, m_twips, this);
    m_audit = new AuditRecorder(m_table->model(), *m_archive, *m_panels, this);
    m_units = new UnitChoice(settings, this);
    showUnit(m_units->unit());
    connect(m_units, &UnitChoice::unitChanged, this, &MainWindow::showUnit);
}

void MainWindow::createMenus()
{
    QMenu *mnuFile = menuBar()->addMenu(tr("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile->addAction(m_exportRun->exportAction());
    mnuFile->addAction(m_archive->openArchiveAction());
    mnuFile->addAction(m_openFileRun->openFileAction());
    mnuFile->addAction(m_judgement->saveReportAction());
    mnuFile->addAction(m_signing->signAction());
    mnuFile->addAction(m_naming->nameAction());
    mnuFile->addSeparator();
    QAction *mnuFileExit = mnuFile->addAction(tr("E&xit"));
    mnuFileExit->setObjectName(QStringLiteral("mnuFileExit"));
    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);

    QMenu *mnuView = menuBar()->addMenu(tr("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    m_viewChart = mnuView->addAction(tr("&Chart"));
    m_viewChart->setObjectName(QStringLiteral("mnuViewChart"));
    m_viewChart->setCheckable(true);
    mnuView->addAction(m_judgement->statisticsAction());
    mnuView->addAction(m_judgement->limitsAction());
    QMenu *mnuUnits = mnuView->addMenu(tr("&Units"));
    mnuUnits->setObjectName(QStringLiteral("mnuViewUnits"));
    mnuUnits->addActions(m_units->actions());
    new HelpMenu(*this);
}

// Where each log comes from and where it goes: the table, the chart beside
// it, and the archive.
void MainWindow::connectLogs()
{
    const auto showOpened = [this](const log::TemperatureLog &log, const QString &text) {
        showLog(log);
        m_naming->setAddress(log.deviceAddress());
        m_panels->say(text);
    };
    connect(m_archive, &ArchiveShelf::logOpened, this, showOpened);
    connect(m_openFileRun, &OpenFileRun::opened, this, showOpened);
    connect(m_download, &DownloadRun::finished, this, &MainWindow::takeDownload);
    connect(m_archive, &ArchiveShelf::keepingEnded, this, &MainWindow::sayKept);
    connect(m_archive, &ArchiveShelf::entryOpened, m_signing, &Signing::showEntry);
    connect(m_archive, &ArchiveShelf::entryKept, m_signing, &Signing::takeKept);
    connect(m_signing, &Signing::said, m_panels, [this](const QString &text) { m_panels->say(text); });
    connect(m_signing, &Signing::signaturesChanged, m_judgement, &LogJudgement::setSignatures);
    connect(m_signing, &Signing::entryShown, m_judgement, &LogJudgement::setArchivedEntry);
    connect(m_archive, &ArchiveShelf::loggerNamed, m_naming, &LoggerNaming::takeName);
    connect(m_naming, &LoggerNaming::loggerChanged, m_judgement, &LogJudgement::setLogger);
    connect(m_naming, &LoggerNaming::sayAgain, m_panels,
            [this](const QString &before, const QString &after) {
                if (m_panels->text() == before)
                    m_panels->say(after);
            });
    connect(m_viewChart, &QAction::toggled, m_chart.get(), &QWidget::setVisible);
    connect(m_chart.get(), &ChartWindow::shownChanged, m_viewChart, &QAction::setChecked);
    connect(m_chart.get(), &ChartWindow::sampleActivated, m_table, &LogTable::showSample);
    connect(m_table, &LogTable::selectedRowsChanged, m_chart.get(), &ChartWindow::setSelectedRows);
}

// The runs beside the window, each shown in the status bar and stopped by
// Esc, here or in the chart.
void MainWindow::connectRuns()
{
    m_runs->add(m_download);
    m_runs->add(m_exportRun);
    m_runs->add(m_reportRun);
    m_runs->add(m_openFileRun, QMessageBox::Warning);
    m_chart->addAction(m_runs->cancelAction());

    connect(m_getTemperatureLog, &QPushButton::clicked, m_download, &DownloadRun::start);
    connect(m_download, &StatusBarRun::runningChanged, m_getTemperatureLog,
            [this](bool running) { m_getTemperatureLog->setEnabled(!running); });
    connect(m_judgement, &LogJudgement::reportChosen, m_reportRun, &ReportRun::start);
    connect(m_reportRun, &StatusBarRun::runningChanged, m_judgement, &LogJudgement::setReportRunning);
    connect(m_judgement, &LogJudgement::spanChosen, m_table, &LogTable::selectSamples);
    connect(m_exportRun, &ExportRun::exported, m_audit, &AuditRecorder::recordExport);
    connect(m_reportRun, &ReportRun::reportWritten, m_audit, &AuditRecorder::recordReport);
    connect(m_judgement, &LogJudgement::limitsChanged, m_audit, &AuditRecorder::recordLimits);
}

void MainWindow::load(const ProviderFactory &createProvider)
{
    m_placement.restore();
    m_chart->restorePlacement();
    m_download->setProvider(std::shared_ptr<platform::DeviceAccessProvider>(createProvider()));
    m_table->sizeColumns();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_placement.reapplyOnceFramed();
    if (m_chart->takeReopening())
        m_viewChart->setChecked(true);
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    m_placement.reapplyOnceFramed();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    m_placement.reapplyOnceFramed();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A running download is stopped first and the window closes once it has
    // given the adapter back, or when waiting for that is given up.
    if (m_download->holdClose()) {
        event->ignore();
        return;
    }
    m_placement.save();
    m_chart->saveShown();
    m_chart->close();
    event->accept();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        m_table->model().refreshTexts();
        m_panels->refreshClock();
    }
}

void MainWindow::endRunAtExit()
{
    m_download->endAtExit();
}

// The download is shown, then kept; its message box, if any, follows.
void MainWindow::takeDownload()
{
    download::DownloadResult result = m_download->takeResult();
    const bool shown = result.log && !result.log->isEmpty();
    // Said by the logger's name once it has one; an empty log shows nothing of it.
    if (shown)
        m_naming->setAddress(result.log->deviceAddress());
    const QString outcome = RunStatus::outcomeText(result, !m_table->model().log().isEmpty());
    m_panels->say(shown ? m_naming->said(outcome) : outcome);
    if (shown)
        showLog(std::move(*result.log));
    // Kept once shown; an empty log too, as a record that the logger held nothing.
    if (result.log && !result.cancelled)
        m_archive->keep(shown ? m_table->model().sharedLog()
                              : std::make_shared<const log::TemperatureLog>(std::move(*result.log)),
                        m_panels->text());
}

void MainWindow::sayKept(const archive::Archive::Saved &saved, qsizetype samples, const QString &shown,
                         const QString &notKept)
{
    // An empty download never replaces the table's log.
    const bool earlierLogShown = samples == 0 && !m_table->model().log().isEmpty();
    const QString kept = RunStatus::keptText(samples, earlierLogShown, saved);
    if (!isDownloading() && m_naming->stillSays(m_panels->text(), shown))
        m_panels->say(samples > 0 ? m_naming->said(kept) : kept);
    // The panel has moved on to another log or run: a download left out of
    // the archive is still said, where the user cannot miss it.
    else if (!notKept.isEmpty())
        openPlainMessage(this, QMessageBox::Warning, title(), notKept);
}

// An empty log is shown as one: what was opened, not the log before it.
// (An empty download leaves the table alone, and says so.)
void MainWindow::showLog(log::TemperatureLog log)
{
    m_table->model().setLog(std::move(log));
    // The chart takes the new log before the table's jump selects in it.
    m_chart->setLog(&m_table->model().log());
    m_table->showLastSample();
}

void MainWindow::showUnit(log::TemperatureUnit unit)
{
    m_table->setUnit(unit);
    m_chart->setUnit(unit);
    m_judgement->setUnit(unit);
}

} // namespace orvandel::app
