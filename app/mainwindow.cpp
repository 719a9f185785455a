#include "mainwindow.h"

#include "app/archiveshelf.h"
#include "app/backgroundcopy.h"
#include "app/backgrounddownload.h"
#include "app/celsiuscelldelegate.h"
#include "app/chartwindow.h"
#include "app/logjudgement.h"
#include "app/copytext.h"
#include "app/elidinglabel.h"
#include "app/helpmenu.h"
#include "app/exportrun.h"
#include "app/openfilerun.h"
#include "app/reportrun.h"
#include "app/logtableview.h"
#include "app/plainmessage.h"
#include "app/selectedrows.h"
#include "app/spanselection.h"
#include "app/temperaturetablemodel.h"
#include "app/twips.h"
#include "app/outerplacement.h"
#include "download/download.h"
#include "platform/deviceaccesserror.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace orvandel::app {

namespace {

// Designed client area, below the menu bar.
constexpr int designedClientWidth = 4350;
constexpr int designedClientHeight = 3645;

// Progress is polled, never pushed: a person sees no more than this, and the
// download pays nothing for it.
constexpr int progressPollMillis = 50;

// Over a message the window shows, the pointer is the plain arrow.
class OverrideCursor final
{
public:
    explicit OverrideCursor(Qt::CursorShape shape) { QGuiApplication::setOverrideCursor(shape); }
    ~OverrideCursor() { QGuiApplication::restoreOverrideCursor(); }
    OverrideCursor(const OverrideCursor &) = delete;
    OverrideCursor &operator=(const OverrideCursor &) = delete;
};

// A panel has no accessible name of its own: its text is its name, so a
// screen reader speaks the value and hears of every change to it. The
// description says what the value is.
QLabel *statusPanel(QLabel *panel, const QString &objectName, const QString &accessibleDescription,
                    const TwipsScale &twips)
{
    panel->setObjectName(objectName);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // What a panel says may hold a file's name: never markup.
    panel->setTextFormat(Qt::PlainText);
    panel->setMinimumWidth(twips.toPixelsAcross(1440));
    panel->setAccessibleDescription(accessibleDescription);
    return panel;
}

} // namespace

QString MainWindow::title()
{
    return QStringLiteral("Orvandel");
}

MainWindow::MainWindow(QSettings &settings, StatusClock::Clock now, QWidget *parent)
    : QMainWindow(parent),
      m_settings(settings),
      m_twips(TwipsScale::forFont(font())),
      m_placement(*this, settings, WindowPlacement::Window::Main, m_twips)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(title());

    QMenu *mnuFile = menuBar()->addMenu(tr("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    m_export = mnuFile->addAction(tr("&Export…"));
    m_export->setObjectName(QStringLiteral("mnuFileExport"));
    m_export->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_export->setEnabled(false);
    connect(m_export, &QAction::triggered, this, &MainWindow::exportLog);
    m_archive = new ArchiveShelf(this);
    mnuFile->addAction(m_archive->openArchiveAction());
    connect(m_archive, &ArchiveShelf::logOpened, this, [this](const log::TemperatureLog &log, const QString &text) {
        showLog(log);
        setStatusText(text);
    });
    connect(m_archive, &ArchiveShelf::keepingEnded, this,
            [this](const archive::Archive::Saved &saved, qsizetype samples, const QString &shown,
                   const QString &notKept) {
                // An empty download never replaces the table's log.
                const bool earlierLogShown = samples == 0 && !m_model->log().isEmpty();
                if (!isDownloading() && m_statusPanel->text() == shown)
                    setStatusText(RunStatus::keptText(samples, earlierLogShown, saved));
                // The panel has moved on to another log or run: a download left
                // out of the archive is still said, where the user cannot miss it.
                else if (!notKept.isEmpty())
                    openPlainMessage(this, QMessageBox::Warning, title(), notKept);
            });
    QAction *exportSeparator = mnuFile->addSeparator();
    QAction *mnuFileExit = mnuFile->addAction(tr("E&xit"));
    mnuFileExit->setObjectName(QStringLiteral("mnuFileExit"));
    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);

    QMenu *mnuView = menuBar()->addMenu(tr("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    m_viewChart = mnuView->addAction(tr("&Chart"));
    m_viewChart->setObjectName(QStringLiteral("mnuViewChart"));
    m_viewChart->setCheckable(true);
    new HelpMenu(*this);

    // No layout: the button and the table keep their designed places and
    // sizes whatever the window's size; only the status bar follows it.
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    // Created first, the table comes first in the tab order and so holds the
    // focus when the window opens.
    m_model = new TemperatureTableModel(this);
    // Export is there for a downloaded log only, whichever way it came.
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { m_export->setEnabled(!m_model->log().isEmpty() && !m_exportRun->isRunning()); });
    m_grid = new LogTableView(client);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setGeometry(m_twips.toPixels(120, 360, 3975, 2775));
    m_grid->setModel(m_model);
    m_grid->setItemDelegateForColumn(TemperatureTableModel::CelsiusColumn,
                                     new CelsiusCellDelegate(m_grid));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setWordWrap(false);
    // Tab leaves the table for the button rather than walking its cells.
    m_grid->setTabKeyNavigation(false);
    m_grid->verticalHeader()->hide();
    // Rows of one fixed height: the view then never measures rows, which is
    // what keeps a log of millions of samples as quick as a short one.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setMinimumSectionSize(0);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->setAccessibleName(tr("Temperature log"));
    m_grid->setAccessibleDescription(
        tr("One row per sample: its local date and time and its temperature in degrees Celsius"));

    auto *copy = new QAction(tr("&Copy"), m_grid);
    copy->setObjectName(QStringLiteral("copy"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &MainWindow::copySelection);
    m_grid->addAction(copy);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);

    m_getTemperatureLog = new QPushButton(tr("&Get Temperature Log"), client);
    m_getTemperatureLog->setObjectName(QStringLiteral("GetTemperatureLog"));
    m_getTemperatureLog->setGeometry(m_twips.toPixels(360, 0, 1695, 375));
    m_getTemperatureLog->setAutoDefault(false);
    m_getTemperatureLog->setAccessibleName(tr("Get Temperature Log"));
    m_getTemperatureLog->setAccessibleDescription(
        tr("Downloads the temperature log of the first logger on the bus into the table"));
    connect(m_getTemperatureLog, &QPushButton::clicked, this, &MainWindow::getTemperatureLog);

    // A window of its own, closed with this one.
    m_chart = std::make_unique<ChartWindow>(settings);
    m_chart->setLog(&m_model->log());
    connect(m_viewChart, &QAction::toggled, m_chart.get(), &QWidget::setVisible);
    connect(m_chart.get(), &ChartWindow::shownChanged, m_viewChart, &QAction::setChecked);
    connect(m_chart.get(), &ChartWindow::sampleActivated, this, &MainWindow::showSample);
    m_judgement = new LogJudgement(settings, *m_model, *m_chart, *this);
    mnuFile->insertAction(exportSeparator, m_judgement->saveReportAction());
    mnuView->addAction(m_judgement->statisticsAction());
    mnuView->addAction(m_judgement->limitsAction());
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::shadeSelection);

    setTabOrder(m_grid, m_getTemperatureLog);
    m_grid->setFocus();

    QStatusBar *sbStatusBar = statusBar();
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBar->setFixedHeight(m_twips.toPixelsDown(270));
    // Without a name, a screen reader finds an unknown thing in the corner.
    if (auto *grip = sbStatusBar->findChild<QSizeGrip *>()) {
        grip->setAccessibleName(tr("Size grip"));
        grip->setAccessibleDescription(tr("Drag it to change the window's size"));
    }
    m_statusPanel = statusPanel(new ElidingLabel, QStringLiteral("statusPanel"),
                                tr("The program's status"), m_twips);
    setStatusText(tr("Status"));
    m_datePanel = statusPanel(new QLabel, QStringLiteral("datePanel"), tr("Today's date"), m_twips);
    m_timePanel = statusPanel(new QLabel, QStringLiteral("timePanel"), tr("The time of day"), m_twips);
    sbStatusBar->addWidget(m_statusPanel, 1);

    // Shown only while a download runs.
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    // How many samples are read shows in the bar, which widens to it.
    m_progressBar->setTextVisible(true);
    m_progressBar->setAlignment(Qt::AlignCenter);
    m_progressBar->setFixedWidth(m_twips.toPixelsAcross(900));
    m_progressBar->setAccessibleName(tr("Download progress"));
    m_progressBar->hide();
    sbStatusBar->addWidget(m_progressBar);
    m_cancelButton = new QPushButton(tr("Cancel"));
    m_cancelButton->setObjectName(QStringLiteral("cancelDownload"));
    m_cancelButton->setAutoDefault(false);
    m_cancelButton->setFocusPolicy(Qt::NoFocus);
    m_cancelButton->setMaximumWidth(m_cancelButton->fontMetrics().horizontalAdvance(tr("Cancel"))
                                    + m_twips.toPixelsAcross(240));
    m_cancelButton->setAccessibleDescription(tr("Stops the download; Esc does the same"));
    m_cancelButton->hide();
    connect(m_cancelButton, &QPushButton::clicked, this, &MainWindow::cancelDownload);
    sbStatusBar->addWidget(m_cancelButton);

    m_cancelAction = new QAction(tr("Cancel Download"), this);
    m_cancelAction->setObjectName(QStringLiteral("cancelDownloadAction"));
    m_cancelAction->setShortcut(Qt::Key_Escape);
    m_cancelAction->setShortcutContext(Qt::WindowShortcut);
    m_cancelAction->setEnabled(false);
    connect(m_cancelAction, &QAction::triggered, this, &MainWindow::cancelDownload);
    addAction(m_cancelAction);
    // Esc stops a run from the chart too.
    m_chart->addAction(m_cancelAction);

    // Export runs beside the window too; Esc stops it as it stops a download.
    m_exportRun = new ExportRun(*sbStatusBar, m_twips, this);
    connect(m_cancelAction, &QAction::triggered, m_exportRun, &ExportRun::cancel);
    connect(m_exportRun, &ExportRun::runningChanged, this, [this](bool running) {
        m_export->setEnabled(!running && !m_model->log().isEmpty());
        m_cancelAction->setEnabled(running || m_reportRun->isRunning() || m_openFileRun->isRunning()
                                   || m_run);
    });
    connect(m_exportRun, &ExportRun::statusChanged, this, [this](const QString &text, const QString &toolTip) {
        setStatusText(text);
        if (!toolTip.isEmpty())
            m_statusPanel->setToolTip(toolTip);
    });
    connect(m_exportRun, &ExportRun::failed, this, [this](const QString &error) {
        showPlainMessage(this, QMessageBox::Critical, title(), error);
    });
    // So does the report.
    m_reportRun = new ReportRun(*sbStatusBar, m_twips, this);
    connect(m_cancelAction, &QAction::triggered, m_reportRun, &ReportRun::cancel);
    connect(m_judgement, &LogJudgement::reportChosen, m_reportRun, &ReportRun::start);
    connect(m_judgement, &LogJudgement::spanChosen, this,
            [this](qsizetype first, qsizetype last) { selectSpan(*m_grid, first, last); });
    connect(m_reportRun, &ReportRun::runningChanged, this, [this](bool running) {
        m_judgement->setReportRunning(running);
        m_cancelAction->setEnabled(running || m_exportRun->isRunning() || m_openFileRun->isRunning()
                                   || m_run);
    });
    connect(m_reportRun, &ReportRun::statusChanged, this, [this](const QString &text, const QString &toolTip) {
        setStatusText(text);
        if (!toolTip.isEmpty())
            m_statusPanel->setToolTip(toolTip);
    });
    connect(m_reportRun, &ReportRun::failed, this, [this](const QString &error) {
        showPlainMessage(this, QMessageBox::Critical, title(), error);
    });
    // And File > Open File, placed after Open from Archive.
    m_openFileRun = new OpenFileRun(*this, *sbStatusBar, m_twips, this);
    mnuFile->insertAction(m_judgement->saveReportAction(), m_openFileRun->openFileAction());
    connect(m_cancelAction, &QAction::triggered, m_openFileRun, &OpenFileRun::cancel);
    connect(m_openFileRun, &OpenFileRun::runningChanged, this, [this](bool running) {
        m_cancelAction->setEnabled(running || m_exportRun->isRunning() || m_reportRun->isRunning()
                                   || m_run);
    });
    connect(m_openFileRun, &OpenFileRun::statusChanged, this,
            [this](const QString &text, const QString &toolTip) {
        setStatusText(text);
        if (!toolTip.isEmpty())
            m_statusPanel->setToolTip(toolTip);
    });
    connect(m_openFileRun, &OpenFileRun::opened, this,
            [this](const log::TemperatureLog &log, const QString &text) {
        showLog(log);
        setStatusText(text);
    });
    connect(m_openFileRun, &OpenFileRun::failed, this, [this](const QString &error) {
        showPlainMessage(this, QMessageBox::Warning, title(), error);
    });

    m_progressPoll = new QTimer(this);
    m_progressPoll->setInterval(progressPollMillis);
    connect(m_progressPoll, &QTimer::timeout, this, &MainWindow::showRunProgress);

    sbStatusBar->addPermanentWidget(m_datePanel);
    sbStatusBar->addPermanentWidget(m_timePanel);

    m_clock = new StatusClock(std::move(now), this);
    connect(m_clock, &StatusClock::textsChanged, this,
            [this](const QString &dateText, const QString &timeText) {
                m_datePanel->setText(dateText);
                m_timePanel->setText(timeText);
            });
    m_clock->refresh();

    resize(m_twips.toPixelsAcross(designedClientWidth),
           menuBar()->sizeHint().height() + m_twips.toPixelsDown(designedClientHeight));
}

MainWindow::~MainWindow()
{
    endRunAtExit();
}

void MainWindow::load(const ProviderFactory &createProvider)
{
    m_placement.restore();
    m_chart->restorePlacement();
    m_reopenChart = ChartWindow::wasShown(m_settings);
    m_accessProvider = std::shared_ptr<platform::DeviceAccessProvider>(createProvider());
    setUpTable();
}

void MainWindow::setUpTable()
{
    m_grid->setColumnWidth(TemperatureTableModel::TimeColumn, m_twips.toPixelsAcross(2100));
    m_grid->setColumnWidth(TemperatureTableModel::CelsiusColumn, m_twips.toPixelsAcross(1100));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_placement.reapplyOnceFramed();
    if (std::exchange(m_reopenChart, false))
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
    if (m_run) {
        if (!m_closeRequested)
            m_silence.start(m_run->control().progress().answers, m_runClock.elapsed());
        m_closeRequested = true;
        cancelDownload();
        // Closing answers the run's message, which then gives the adapter back.
        if (m_runMessage)
            m_runMessage->done(QMessageBox::Ok);
        event->ignore();
        return;
    }
    m_placement.save();
    ChartWindow::rememberShown(m_settings, m_chart->isVisible());
    m_chart->close();
    event->accept();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        m_model->refreshTexts();
        m_clock->refresh();
    }
}

void MainWindow::getTemperatureLog()
{
    // Runs never overlap; the disabled button keeps Alt+G from starting one.
    if (m_run || m_closeRequested)
        return;
    // The window is its parent too, so one waiting for deleteLater goes with it.
    m_run = std::make_unique<BackgroundDownload>(m_accessProvider, this);
    connect(m_run.get(), &BackgroundDownload::messageRequested, this, &MainWindow::showRunMessage);
    connect(m_run.get(), &BackgroundDownload::finished, this, &MainWindow::finishDownload);

    m_getTemperatureLog->setEnabled(false);
    m_cancelAction->setEnabled(true);
    m_cancelButton->setEnabled(true);
    m_progressBar->setRange(0, 0);
    m_progressBar->setFixedWidth(m_twips.toPixelsAcross(900));
    m_progressBar->show();
    m_cancelButton->show();
    m_runClock.start();
    m_runStatus.start(0);
    showRunProgress();
    m_progressPoll->start();
}

void MainWindow::showRunMessage(const QString &text)
{
    // Not waited for here: the run's own signal returns at once, and a close
    // meanwhile can answer the box.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    m_runMessage = openPlainMessage(this, QMessageBox::NoIcon, title(), text);
    connect(m_runMessage, &QMessageBox::finished, this, &MainWindow::answerRunMessage);
}

void MainWindow::answerRunMessage()
{
    if (!m_runMessage)
        return;
    m_runMessage = nullptr;
    QGuiApplication::restoreOverrideCursor();
    if (m_run) {
        m_run->messageAnswered();
        m_runStatus.start(m_runClock.elapsed());
    }
}

void MainWindow::cancelDownload()
{
    if (!m_run)
        return;
    m_run->cancel();
    m_cancelButton->setEnabled(false);
    showRunProgress();
}

void MainWindow::showRunProgress()
{
    if (!m_run)
        return;
    const download::RunProgress progress = m_run->control().progress();
    const qint64 now = m_runClock.elapsed();
    if (m_closeRequested
        && m_silence.update(progress.answers, m_runMessage != nullptr, now) >= kGiveBackWaitMillis) {
        abandonDownload();
        return;
    }
    // The run waits on the user, not on the device, while its message shows.
    if (m_runMessage)
        return;
    const RunStatus::View view =
        m_runStatus.update(progress, m_run->control().isCancelRequested(), now);
    setStatusText(view.text);
    if (m_progressBar->maximum() != view.maximum)
        m_progressBar->setRange(0, view.maximum);
    m_progressBar->setValue(view.value);
    if (m_progressBar->format() != view.barText) {
        m_progressBar->setFormat(view.barText);
        // What the bar paints, for a screen reader that asks the bar.
        m_progressBar->setAccessibleDescription(
                view.barText.isEmpty() ? QString() : tr("%1 samples read").arg(view.barText));
        const int needed = m_progressBar->fontMetrics().horizontalAdvance(view.barText)
                + m_twips.toPixelsAcross(240);
        if (needed > m_progressBar->width())
            m_progressBar->setFixedWidth(needed);
    }
}

void MainWindow::finishDownload()
{
    if (!m_run)
        return;
    download::DownloadResult result = m_run->takeResult();
    // This runs inside the run's own signal: it goes once that has returned.
    m_run.release()->deleteLater();
    m_progressPoll->stop();
    m_progressBar->hide();
    m_cancelButton->hide();
    m_cancelAction->setEnabled(m_exportRun->isRunning() || m_reportRun->isRunning()
                               || m_openFileRun->isRunning());
    m_getTemperatureLog->setEnabled(true);
    setStatusText(RunStatus::outcomeText(result, !m_model->log().isEmpty()));

    const bool shown = result.log && !result.log->isEmpty();
    if (shown)
        showLog(std::move(*result.log));
    // Kept once shown; an empty log too, as a record that the logger held nothing.
    if (result.log && !result.cancelled)
        m_archive->keep(shown ? m_model->log() : *result.log, m_statusPanel->text());
    if (m_closeRequested) {
        close();
        return;
    }
    if (!result.error.isEmpty())
        showPlainMessage(this, QMessageBox::Critical, title(), result.error);
}

// An empty log is shown as one: what was opened, not the log before it.
// (An empty download leaves the table alone, and says so.)
void MainWindow::showLog(log::TemperatureLog log)
{
    m_model->setLog(std::move(log));
    m_chart->setLog(&m_model->log());
    const QModelIndex last = m_model->index(m_model->rowCount() - 1, TemperatureTableModel::CelsiusColumn);
    m_grid->setCurrentIndex(last);
    m_grid->scrollTo(last);
}

void MainWindow::abandonDownload()
{
    if (!m_run)
        return;
    const QString text = RunStatus::adapterHeldText(kGiveBackWaitMillis);
    std::fprintf(stderr, "%s: %s\n", qPrintable(title()), qPrintable(text));
    std::fflush(stderr);
    m_runLeftBehind = true;
    // Its worker, still inside a call, is left to end on its own.
    m_run.reset();
    m_progressPoll->stop();
    // Said before the window goes, and gone by itself if nobody answers, so
    // the program ends all the same.
    QMessageBox *notice = openPlainMessage(this, QMessageBox::Warning, title(), text);
    connect(notice, &QMessageBox::finished, this, &QWidget::close);
    QTimer::singleShot(kAdapterHeldNoticeMillis, notice,
                       [notice] { notice->done(QMessageBox::Ok); });
}

void MainWindow::endRunAtExit()
{
    if (!m_run)
        return;
    m_run->cancel();
    if (m_runMessage)
        m_runMessage->done(QMessageBox::Ok);
    if (!m_run->waitForEnd(kGiveBackWaitMillis)) {
        m_runLeftBehind = true;
        std::fprintf(stderr, "%s: %s\n", qPrintable(title()),
                     qPrintable(RunStatus::adapterHeldText(kGiveBackWaitMillis)));
        std::fflush(stderr);
    }
    m_run.reset();
    m_progressPoll->stop();
}

void MainWindow::setStatusText(const QString &text)
{
    // Screen readers read the panel by its name, which follows its text.
    m_statusPanel->setText(text);
    m_statusPanel->setAccessibleName(text);
    // In a narrow window the panel may show only the start of the text.
    m_statusPanel->setToolTip(text);
}

void MainWindow::copySelection()
{
    if (m_model->log().isEmpty())
        return;
    const QItemSelection selection = m_grid->selectionModel()->selection();
    if (selection.isEmpty())
        return;
    // Beside the window: every row of a long log takes longer than a key
    // press may. A newer copy replaces one still being made.
    m_copy = std::make_unique<BackgroundCopy>(m_model->sharedLog(), selectedRows(selection, *m_model),
                                              copyWriter(), this);
    connect(m_copy.get(), &BackgroundCopy::finished, this, [this] {
        QGuiApplication::clipboard()->setText(m_copy->takeText());
        // This runs inside the copy's own signal: it goes once that has returned.
        m_copy.release()->deleteLater();
    });
}

void MainWindow::exportLog()
{
    if (m_model->log().isEmpty() || m_exportRun->isRunning())
        return;
    // The log as it is now: a download that ends meanwhile replaces the
    // table's log, not this one.
    std::shared_ptr<const log::TemperatureLog> log = m_model->sharedLog();
    const std::optional<ExportFileChooser::Choice> choice = m_exportChooser.choose(this);
    if (choice)
        m_exportRun->start(std::move(log), *choice);
}

void MainWindow::showSample(qsizetype index)
{
    const QModelIndex cell = m_model->index(int(index), TemperatureTableModel::CelsiusColumn);
    if (!cell.isValid())
        return;
    m_grid->setCurrentIndex(cell);
    m_grid->scrollTo(cell);
}

void MainWindow::shadeSelection()
{
    ChartPlot::RowSpans spans;
    for (const exporting::RowRange &rows : selectedRows(m_grid->selectionModel()->selection(), *m_model))
        spans.emplace_back(rows.first, rows.last + 1);
    m_chart->setSelectedRows(spans);
}

} // namespace orvandel::app
