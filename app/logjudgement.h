#pragma once

#include "app/reportrun.h"
#include "archive/loggername.h"
#include "stats/limits.h"
#include "stats/limitssettings.h"
#include "stats/logstatistics.h"

#include <QObject>
#include <QStringList>

#include <memory>

class QAction;
class QMenu;
class QSettings;
class QWidget;

namespace orvandel::app {

class BackgroundStatistics;
struct StatisticsLists;
class ChartWindow;
class StatisticsWindow;
class TemperatureTableModel;

// The log judged against the user's limits: Limits… to set them, View >
// Statistics, File > Save Report…, and the limits handed to the table and the
// chart. The statistics are made once per log, beside the window and only
// once the chart or the statistics view shows, and their excursions once per
// change of limits.
class LogJudgement final : public QObject
{
    Q_OBJECT

public:
    // `settings`, `model` and `chart` must outlive this object; `window` is
    // the parent of its dialogs.
    LogJudgement(QSettings &settings, TemperatureTableModel &model, ChartWindow &chart,
                 QWidget &window);
    ~LogJudgement() override;

    QAction *limitsAction() const { return m_limitsAction; }
    QAction *statisticsAction() const { return m_statisticsAction; }
    QAction *saveReportAction() const { return m_saveReportAction; }

    const stats::Limits &limits() const { return m_limits; }
    void setLimits(const stats::Limits &limits);
    // The statistics of the table's log once made (statisticsMade() tells
    // when); null until then.
    const stats::LogStatistics *statistics() const { return m_statistics.get(); }
    StatisticsWindow *statisticsWindow() const { return m_statisticsWindow; }

    // The report of the table's log as it is now, against the limits now.
    ReportRun::Request reportRequest(const QString &path, bool withSamples) const;
    // The table's log is of `logger`, so named in the Statistics view and
    // the report.
    void setLogger(const orvandel::archive::LoggerName &logger);
    // While a report is written, Save Report waits for it.
    void setReportRunning(bool running);
    // The shown download's signatures, for the Statistics view.
    void setSignatures(const QStringList &texts);
    // The table's log is archived download `id` (0: none): its report
    // carries the record's Signatures block.
    void setArchivedEntry(qint64 id) { m_archivedEntry = id; }
    // The unit of the Statistics view, the Limits dialog and the report.
    void setUnit(log::TemperatureUnit unit);

signals:
    // The user chose where to save a report.
    void reportChosen(const orvandel::app::ReportRun::Request &request);
    // statistics() holds those of the table's log.
    void statisticsMade();
    // An excursion was chosen in the Statistics view: samples [first, last).
    void spanChosen(qsizetype first, qsizetype last);
    // The user changed the limits in the Limits dialog.
    void limitsChanged(const orvandel::stats::Limits &before, const orvandel::stats::Limits &after);

private:
    void takeLog();
    void makeStatistics();
    void takeStatistics();
    bool statisticsShown() const;
    void askForLimits();
    void showStatistics();
    void askToSaveReport();
    void fillStatistics();

    stats::LimitsSettings m_store;
    TemperatureTableModel &m_model;
    ChartWindow &m_chart;
    QWidget &m_window;
    stats::Limits m_limits;
    archive::LoggerName m_logger;
    // The log m_statistics read, kept as long as they are.
    std::shared_ptr<const log::TemperatureLog> m_statisticsLog;
    std::unique_ptr<stats::LogStatistics> m_statistics;
    // Its excursions and days, against the limits they say; made again
    // when those are not the limits now.
    std::unique_ptr<StatisticsLists> m_lists;
    // At most one at a time: statistics of a log replaced meanwhile are
    // dropped when they come, and the table's log is taken up then.
    std::unique_ptr<BackgroundStatistics> m_making;
    // The main window's child, so it closes with it.
    StatisticsWindow *m_statisticsWindow = nullptr;
    QAction *m_limitsAction = nullptr;
    QAction *m_statisticsAction = nullptr;
    QAction *m_saveReportAction = nullptr;
    bool m_reportRunning = false;
    QStringList m_signatures;
    qint64 m_archivedEntry = 0;
    log::TemperatureUnit m_unit = log::TemperatureUnit::Celsius;
};

} // namespace orvandel::app
