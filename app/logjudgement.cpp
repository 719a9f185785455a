/*
 * Keeps the statistics of the table's log in step with that log, the limits, the unit and the
 * logger's name, and hands them to the chart, the Statistics view and reports. A model reset drops
 * the old figures in takeLog(); makeStatistics() starts a background job once something shows
 * them, and takeStatistics() accepts the result only if the log is still the table's. A change of
 * limits is applied to the figures already made, without reading the log again. The Statistics
 * window is refilled only while visible, and showStatistics() brings it up to date before it
 * opens.
 */
#include "logjudgement.h"

#include "about/legalnotice.h"
#include "app/backgroundstatistics.h"
#include "app/chartwindow.h"
#include "app/limitsdialog.h"
#include "app/plainmessage.h"
#include "app/statisticswindow.h"
#include "app/temperaturetablemodel.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QStandardPaths>
#include <QTimeZone>

namespace orvandel::app {

// m_limits is read through m_store, so m_store must stay declared before it in the class.
LogJudgement::LogJudgement(QSettings &settings, TemperatureTableModel &model, ChartWindow &chart,
                           QWidget &window)
    : QObject(&window),
      m_store(settings),
      m_model(model),
      m_chart(chart),
      m_window(window),
      m_limits(m_store.read())
{
    m_limitsAction = new QAction(tr("&Limits…"), this);
    m_limitsAction->setObjectName(QStringLiteral("mnuViewLimits"));
    connect(m_limitsAction, &QAction::triggered, this, &LogJudgement::askForLimits);
    m_statisticsAction = new QAction(tr("&Statistics"), this);
    m_statisticsAction->setObjectName(QStringLiteral("mnuViewStatistics"));
    // Checked while the window shows, as View > Chart is.
    m_statisticsAction->setCheckable(true);
    // The window reports back through shownChanged to setChecked(). That ends there, as toggled is
    // not emitted when the state stays the same.
    connect(m_statisticsAction, &QAction::toggled, this, [this](bool checked) {
        if (checked)
            showStatistics();
        else if (m_statisticsWindow)
            m_statisticsWindow->close();
    });
    m_saveReportAction = new QAction(tr("Save &Report…"), this);
    m_saveReportAction->setObjectName(QStringLiteral("mnuFileSaveReport"));
    m_saveReportAction->setEnabled(false);
    connect(m_saveReportAction, &QAction::triggered, this, &LogJudgement::askToSaveReport);

    connect(&m_model, &QAbstractItemModel::modelReset, this, &LogJudgement::takeLog);
    // The table and the chart get the limits before takeLog() can start a job for a log already
    // loaded.
    m_model.setLimits(m_limits);
    m_chart.setLimits(m_limits);
    takeLog();
    // Scrolling or zooming the chart changes only the figures for the part in view; the excursion
    // and day lists stay as they are.
    connect(m_chart.plot(), &ChartPlot::viewChanged, this, [this] {
        if (m_statistics && m_statisticsWindow && m_statisticsWindow->isVisible()) {
            const auto [first, last] = m_chart.samplesInView(m_model.log());
            m_statisticsWindow->setViewFigures(*m_statistics, first, last);
        }
    });
    // The chart's summary says them.
    connect(&m_chart, &ChartWindow::shownChanged, this, [this](bool shown) {
        if (shown)
            makeStatistics();
    });
}

LogJudgement::~LogJudgement() = default;

// The table shows its new log before its statistics are made: for a long
// log they take longer than the first screen may.
void LogJudgement::takeLog()
{
    // The chart holds a plain pointer to the statistics, so it must let go before they are
    // destroyed. The log they read is released after them.
    m_chart.setStatistics(nullptr);
    m_statistics.reset();
    m_lists.reset();
    m_statisticsLog.reset();
    m_saveReportAction->setEnabled(!m_model.log().isEmpty() && !m_reportRunning);
    m_statisticsAction->setEnabled(!m_model.log().isEmpty());
    if (m_statisticsWindow && m_statisticsWindow->isVisible())
        m_statisticsWindow->clearFigures();
    // A job still running for the old log is not stopped: makeStatistics() then returns at once,
    // and takeStatistics() starts the next job when the old one ends.
    if (statisticsShown())
        makeStatistics();
}

bool LogJudgement::statisticsShown() const
{
    return m_chart.isVisible() || (m_statisticsWindow && m_statisticsWindow->isVisible());
}

void LogJudgement::makeStatistics()
{
    // Callers need not check first: this does nothing when the figures exist or are on their way.
    if (m_statistics || m_making)
        return;
    m_making = std::make_unique<BackgroundStatistics>(m_model.sharedLog(), m_limits, this);
    connect(m_making.get(), &BackgroundStatistics::finished, this, &LogJudgement::takeStatistics);
}

void LogJudgement::takeStatistics()
{
    std::shared_ptr<const log::TemperatureLog> log = m_making->log();
    std::unique_ptr<stats::LogStatistics> made = m_making->takeStatistics();
    std::unique_ptr<StatisticsLists> lists = m_making->takeLists();
    // This runs inside the job's own signal: it goes once that has returned.
    m_making.release()->deleteLater();
    // Compared by pointer, so a log loaded again with equal samples still counts as another.
    // m_making is already empty here, which lets makeStatistics() start the job for the current
    // log.
    if (log != m_model.sharedLog()) {
        // Of a log the table no longer shows: never said anywhere.
        if (statisticsShown())
            makeStatistics();
        return;
    }
    // The limits may have changed while they were made.
    made->setLimits(m_limits);
    m_statisticsLog = std::move(log);
    m_statistics = std::move(made);
    m_lists = std::move(lists);
    // The chart has taken the table's log by now, or takes it when shown.
    m_chart.setStatistics(m_statistics.get());
    if (m_statisticsWindow && m_statisticsWindow->isVisible())
        fillStatistics();
    emit statisticsMade();
}

void LogJudgement::setLimits(const stats::Limits &limits)
{
    // Set before the refill below, because fillStatistics() compares the lists with m_limits.
    // Nothing is stored here; askForLimits() does that.
    m_limits = limits;
    if (m_statistics)
        m_statistics->setLimits(limits);
    m_model.setLimits(limits);
    m_chart.setLimits(limits);
    if (m_statisticsWindow && m_statisticsWindow->isVisible())
        fillStatistics();
}

void LogJudgement::askForLimits()
{
    LimitsDialog dialog(m_limits, &m_window, QLocale(), m_unit);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::optional<stats::Limits> limits = dialog.limits();
    if (!limits)
        return;
    // A copy, since setLimits() overwrites m_limits and the signal needs both values.
    const stats::Limits before = m_limits;
    setLimits(*limits);
    // Accepting the dialog with unchanged limits announces no change, though they are still saved.
    if (*limits != before)
        emit limitsChanged(before, *limits);
    // Saved last, so a failure here leaves the new limits in force for this session.
    if (!m_store.save(*limits)) {
        showPlainMessage(&m_window, QMessageBox::Warning, m_window.windowTitle(),
                         tr("The limits apply until Orvandel closes, but they could not be kept: %1")
                                 .arg(m_store.errorString()));
    }
}

void LogJudgement::showStatistics()
{
    // Made on first use and then kept. The unit and signatures set before that were held in
    // members and are handed over now.
    if (!m_statisticsWindow) {
        m_statisticsWindow = new StatisticsWindow(&m_window);
        m_statisticsWindow->setUnit(m_unit);
        connect(m_statisticsWindow, &StatisticsWindow::shownChanged, m_statisticsAction,
                &QAction::setChecked);
        connect(m_statisticsWindow, &StatisticsWindow::excursionChosen, this,
                &LogJudgement::spanChosen);
        m_statisticsWindow->setSignatures(m_signatures);
    }
    // Filled before it is shown, as changes of limits, unit or logger skip the refill while the
    // window is hidden.
    if (m_statistics)
        fillStatistics();
    else
        m_statisticsWindow->clearFigures();
    m_statisticsWindow->show();
    m_statisticsWindow->raise();
    m_statisticsWindow->activateWindow();
    makeStatistics();
}

void LogJudgement::setLogger(const archive::LoggerName &logger)
{
    // Held even while no window shows it: reports and the next refill read the name from here.
    m_logger = logger;
    if (m_statisticsWindow && m_statisticsWindow->isVisible())
        fillStatistics();
}

void LogJudgement::fillStatistics()
{
    if (!m_statistics)
        return;
    // Kept while the view is closed, for the limits and the zone they were made in.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    // Days begin and end by the local time zone, so a changed system zone makes the lists stale
    // just as changed limits do. Reopening the view with both unchanged reuses them.
    if (!m_lists || m_lists->limits != m_limits || m_lists->zone != zone) {
        m_lists = std::make_unique<StatisticsLists>(
                StatisticsLists{m_limits, zone, stats::excursionList(*m_statistics),
                                stats::dailySummary(*m_statistics),
                                stats::warningExcursionList(*m_statistics)});
    }
    const auto [first, last] = m_chart.samplesInView(m_model.log());
    m_statisticsWindow->setLogger(m_logger.name, m_logger.location);
    m_statisticsWindow->setFigures(*m_statistics, first, last, m_lists->excursions, m_lists->days,
                                   m_lists->warningExcursions);
}

ReportRun::Request LogJudgement::reportRequest(const QString &path, bool withSamples) const
{
    // Filled by position: the values must stay in the order that Request and its settings expect.
    return {m_model.sharedLog(), m_limits,
            {QCoreApplication::applicationName(), about::LegalNotice::version(),
             QDateTime::currentDateTime(), QLocale(), withSamples, m_logger.name, m_logger.location,
             m_unit},
            path, m_archivedEntry};
}

void LogJudgement::setSignatures(const QStringList &texts)
{
    m_signatures = texts;
    if (m_statisticsWindow)
        m_statisticsWindow->setSignatures(texts);
}

void LogJudgement::setUnit(log::TemperatureUnit unit)
{
    m_unit = unit;
    if (!m_statisticsWindow)
        return;
    // A hidden window gets the unit too, as showStatistics() passes it on only when it makes the
    // window. The figures can wait for the next opening.
    m_statisticsWindow->setUnit(unit);
    if (m_statisticsWindow->isVisible())
        fillStatistics();
}

void LogJudgement::setReportRunning(bool running)
{
    m_reportRunning = running;
    // The same condition as in takeLog(): a log may arrive during a report and a report may end
    // with no log, so each place checks both.
    m_saveReportAction->setEnabled(!m_model.log().isEmpty() && !running);
}

void LogJudgement::askToSaveReport()
{
    if (m_model.log().isEmpty() || m_reportRunning)
        return;
    // The log and the limits as they are now: a download or a change of
    // limits while the dialog is open does not change what was asked for.
    ReportRun::Request request = reportRequest(QString(), false);
    // Qt's own dialog, so it can carry the appendix's check box.
    const QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QFileDialog dialog(&m_window, tr("Save Report"),
                       documents.filePath(tr("Temperature report") + QStringLiteral(".pdf")),
                       tr("PDF documents (*.pdf)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    auto *withSamples = new QCheckBox(tr("With every &sample in an appendix"), &dialog);
    withSamples->setObjectName(QStringLiteral("reportWithSamples"));
    // rowCount() is the index after the last row: with rows 0 to 3 the box goes into row 4, across
    // all columns.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(withSamples, grid->rowCount(), 0, 1, grid->columnCount());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Path, appendix and time are known only now; the rest of the request stays as it was before
    // the dialog opened.
    request.path = dialog.selectedFiles().constFirst();
    request.settings.withSamples = withSamples->isChecked();
    request.settings.madeAt = QDateTime::currentDateTime();
    emit reportChosen(request);
}

} // namespace orvandel::app
