/*
 * Turns a list of excursions into table cells. data() and texts() both write through text(), so a
 * column asked for in bulk reads the same as its cells asked for one by one. The excursions carry
 * sample indices, which mean something only against the start and interval in m_times, so
 * setExcursions() replaces the two together inside one model reset. The pair of limits is fixed at
 * construction.
 */
#include "excursiontablemodel.h"

#include "log/displaytexts.h"
#include "log/placedtimes.h"
#include "stats/statisticstexts.h"

#include <QLocale>

#include <algorithm>
#include <utility>

namespace orvandel::app {

ExcursionTableModel::ExcursionTableModel(stats::LimitPair pair, QObject *parent)
    : QAbstractTableModel(parent), m_pair(pair)
{
}

int ExcursionTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_excursions.size());
}

int ExcursionTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ExcursionTableModel::data(const QModelIndex &index, int role) const
{
    // text() indexes the excursions unchecked, so a row or column past the end has to be turned
    // away here.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    if (role == Qt::TextAlignmentRole) {
        return index.column() == Duration || index.column() == Peak
                ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    const QLocale locale;
    log::PlacedTimes times(locale);
    return text(index.row(), index.column(), times, locale);
}

QString ExcursionTableModel::text(int row, int column, log::PlacedTimes &times,
                                  const QLocale &locale) const
{
    const stats::Excursion &e = m_excursions[size_t(row)];
    const auto time = [&](qsizetype sample) { return times.text(m_times.secsSinceEpochAt(sample)); };
    switch (Column(column)) {
    case Side:
        return e.side == stats::Side::Above ? tr("Above") : tr("Below");
    case Start:
        return time(e.first);
    case End:
        return time(e.end());
    case Duration:
        // Each sample counts for a whole interval: 3 samples 60 s apart last 180 s, not the 120 s
        // between the first and the last. End matches this by showing the time of index end(), one
        // past the last sample.
        return stats::StatisticsTexts(m_times, locale).duration(e.samples * m_times.intervalSecs());
    case Peak:
        return stats::StatisticsTexts(m_times, locale, m_unit).temperature(e.peakCelsius);
    case PeakTime:
        return time(e.peakIndex);
    case Alarm:
        return e.alarm() ? tr("Yes") : tr("No");
    case ColumnCount:
        break;
    }
    return {};
}

QStringList ExcursionTableModel::texts(int column, int first, int last) const
{
    // In order of time, as the times of many are best asked.
    const QLocale locale;
    log::PlacedTimes times(locale);
    QStringList result;
    // An empty range such as first 0, last -1 reserves nothing, skips the loop and gives an empty
    // list.
    result.reserve(std::max(0, last - first + 1));
    for (int row = first; row <= last; ++row)
        result.push_back(text(row, column, times, locale));
    return result;
}

QVariant ExcursionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The base class numbers the rows from 1 in the vertical header.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (Column(section)) {
    case Side:
        return tr("Side");
    case Start:
        return tr("Start");
    case End:
        return tr("End");
    case Duration:
        return tr("Duration");
    case Peak:
        return tr("Peak");
    case PeakTime:
        return tr("Peak at");
    case Alarm:
        return m_pair == stats::LimitPair::Warning ? tr("Warning") : tr("Alarm");
    case ColumnCount:
        break;
    }
    return {};
}

void ExcursionTableModel::setExcursions(const stats::LogStatistics &statistics)
{
    setExcursions(statistics, stats::excursionList(statistics, m_pair));
}

void ExcursionTableModel::setExcursions(const stats::LogStatistics &statistics,
                                        std::vector<stats::Excursion> excursions)
{
    // Must come before either member changes, as views may still read the old rows until then; the
    // reset also makes them drop their selection and indexes.
    beginResetModel();
    const log::TemperatureLog &log = statistics.log();
    m_times = log::TemperatureLog(log.firstSampleSecsSinceEpoch(), log.intervalSecs(), {});
    m_excursions = std::move(excursions);
    endResetModel();
}

// `row` must be below rowCount(). For samples 10 to 12 the result is {10, 13}.
std::pair<qsizetype, qsizetype> ExcursionTableModel::samplesOf(int row) const
{
    const stats::Excursion &e = m_excursions[size_t(row)];
    return {e.first, e.end()};
}

} // namespace orvandel::app
