#pragma once

#include "log/temperatureunit.h"
#include "stats/excursionlist.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <utility>
#include <vector>

namespace orvandel::log {
class PlacedTimes;
}

namespace orvandel::app {

// The Statistics view's excursions: one row per run of samples beyond a
// limit, in order of time, with its side, start, end, duration, peak, the
// peak's time and whether it met the alarm delay; of the warning limits, the
// same with whether it met the warning delay. It keeps the excursions as
// numbers and writes their texts when a view asks, in the locale then in force.
class ExcursionTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Alarm: whether the delay of the list's limits was met, headed
    // "Warning" in a list of the warning limits.
    enum Column { Side, Start, End, Duration, Peak, PeakTime, Alarm, ColumnCount };

    explicit ExcursionTableModel(QObject *parent = nullptr)
        : ExcursionTableModel(stats::LimitPair::Alarm, parent)
    {
    }
    explicit ExcursionTableModel(stats::LimitPair pair, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The excursions of `statistics`' log against its limits now (the
    // model's pair of them).
    void setExcursions(const stats::LogStatistics &statistics);
    // `excursions`, made of `statistics` against its limits now.
    void setExcursions(const stats::LogStatistics &statistics, std::vector<stats::Excursion> excursions);
    // The peaks in `unit`; takes effect with the next setExcursions().
    void setUnit(log::TemperatureUnit unit) { m_unit = unit; }
    // Samples [first, end) of the excursion in `row`.
    std::pair<qsizetype, qsizetype> samplesOf(int row) const;
    // The texts of rows [first, last] of `column`, as data() writes them.
    QStringList texts(int column, int first, int last) const;

private:
    QString text(int row, int column, log::PlacedTimes &times, const QLocale &locale) const;

    // The times of the log, without its samples: the list stays readable
    // when the table's log is replaced while the view is hidden.
    log::TemperatureLog m_times;
    std::vector<stats::Excursion> m_excursions;
    log::TemperatureUnit m_unit = log::TemperatureUnit::Celsius;
    stats::LimitPair m_pair = stats::LimitPair::Alarm;
};

} // namespace orvandel::app
