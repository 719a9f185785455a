#pragma once

#include "log/temperatureunit.h"
#include "stats/dailysummary.h"
#include "stats/excursionlist.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class QListWidget;
class QTableView;
class QTableWidget;

namespace orvandel::stats {
class LogStatistics;
}

namespace orvandel::app {

class DayTableModel;
class ExcursionTableModel;

// View > Statistics: which logger and which recording the table holds, the
// whole log's figures against the limits, its excursions, those beyond the
// warning limits when there are any, and a summary per local day, and the
// signatures of the archived download it is.
class StatisticsWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit StatisticsWindow(QWidget *parent = nullptr);

    // Fills the window with the figures of `statistics` as they are now:
    // of the whole log, and of samples [viewFirst, viewLast), the chart's view.
    void setFigures(const stats::LogStatistics &statistics, qsizetype viewFirst,
                    qsizetype viewLast);
    // The same with its excursions and days as made already (excursionList(),
    // dailySummary(), warningExcursionList()) against its limits now.
    void setFigures(const stats::LogStatistics &statistics, qsizetype viewFirst, qsizetype viewLast,
                    std::vector<stats::Excursion> excursions,
                    const std::vector<stats::DaySummary> &days,
                    std::vector<stats::Excursion> warningExcursions);
    // The name and location of the log's logger, shown with its address
    // by the next setFigures(); empty for none.
    void setLogger(const QString &name, const QString &location);
    // The unit of the temperatures the next setFigures() shows.
    void setUnit(log::TemperatureUnit unit);
    // Empty tables, while the figures of a new log are made.
    void clearFigures();
    // The figures of the chart's view alone, as it moves.
    void setViewFigures(const stats::LogStatistics &statistics, qsizetype viewFirst,
                        qsizetype viewLast);

    // The shown download's signatures as listed (SignatureReader::texts()).
    void setSignatures(const QStringList &texts);

    QTableWidget *figures() const { return m_figures; }
    QListWidget *signatures() const { return m_signatures; }
    QTableView *days() const { return m_days; }
    QTableView *excursions() const { return m_excursions; }
    // Hidden while there are no warning limits.
    QTableView *warningExcursions() const { return m_warningExcursions; }

signals:
    // An excursion was chosen in its table: samples [first, last).
    void excursionChosen(qsizetype first, qsizetype last);
    // Shown, or closed or hidden other than by minimizing: for View > Statistics.
    void shownChanged(bool shown);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QTableView *excursionTable(ExcursionTableModel *model);
    void fitOnScreen();
    void keepFrameOnScreen();

    bool m_fitted = false;
    // Until the window system has framed the window, its frame is a guess.
    bool m_awaitingFrame = false;
    int m_viewRowsFrom = 0;
    QString m_loggerName;
    QString m_loggerLocation;
    log::TemperatureUnit m_unit = log::TemperatureUnit::Celsius;
    QTableWidget *m_figures = nullptr;
    QTableView *m_days = nullptr;
    QTableView *m_excursions = nullptr;
    QTableView *m_warningExcursions = nullptr;
    QWidget *m_warningExcursionsTitle = nullptr;
    QListWidget *m_signatures = nullptr;
    ExcursionTableModel *m_excursionModel = nullptr;
    ExcursionTableModel *m_warningExcursionModel = nullptr;
    DayTableModel *m_dayModel = nullptr;
};

} // namespace orvandel::app
