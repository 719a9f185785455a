/*
 * Feeds a view one row per day and turns stored numbers into text cell by cell. setDays() replaces
 * days, time base, locale and unit within one model reset, so text() finds them matching; clear()
 * drops only the rows. data() checks its index before calling text(), while texts() relies on its
 * caller for valid rows.
 */
#include "daytablemodel.h"

#include "log/fullyeardates.h"
#include "stats/statisticstexts.h"

#include <utility>

namespace orvandel::app {

DayTableModel::DayTableModel(QObject *parent) : QAbstractTableModel(parent) {}

int DayTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a cell has no rows beneath it.
    return parent.isValid() ? 0 : int(m_days.size());
}

int DayTableModel::columnCount(const QModelIndex &parent) const
{
    // No header before the first days: the view stands empty until then.
    return parent.isValid() || !m_filled ? 0 : ColumnCount;
}

QVariant DayTableModel::data(const QModelIndex &index, int role) const
{
    // text() indexes m_days unchecked, so stale or foreign positions must stop here. Before the
    // first setDays() there are no columns, and every index is refused.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return text(index.row(), index.column());
    // Figures right-aligned, as numbers are; the date left-aligned.
    if (role == Qt::TextAlignmentRole && index.column() != Date)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant DayTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers are left to the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (Column(section)) {
    case Date:
        return tr("Date");
    case Samples:
        return tr("Samples");
    case Minimum:
        return tr("Minimum");
    case Maximum:
        return tr("Maximum");
    case Mean:
        return tr("Mean");
    case OutOfRange:
        return tr("Out of range");
    case ColumnCount:
        break;
    }
    return {};
}

// What a table widget's cell says of itself, to a screen reader too; the
// view has no edit triggers.
Qt::ItemFlags DayTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled
            | Qt::ItemIsDropEnabled | Qt::ItemIsEditable;
}

void DayTableModel::setDays(const log::TemperatureLog &log, std::vector<stats::DaySummary> days,
                            const QLocale &locale, log::TemperatureUnit unit)
{
    beginResetModel();
    m_times = log::TemperatureLog(log.firstSampleSecsSinceEpoch(), log.intervalSecs(), {});
    m_days = std::move(days);
    m_locale = locale;
    m_unit = unit;
    // Stays set from here on; clear() leaves it alone, which keeps the headers over an empty
    // table.
    m_filled = true;
    endResetModel();
}

void DayTableModel::clear()
{
    beginResetModel();
    m_days.clear();
    endResetModel();
}

QStringList DayTableModel::texts(int column, int first, int last) const
{
    QStringList result;
    // Both ends count: rows 2 to 4 reserve 3 places. An empty range such as 3 to 2 gives 0 and an
    // empty list.
    result.reserve(std::max(0, last - first + 1));
    for (int row = first; row <= last; ++row)
        result.push_back(text(row, column));
    return result;
}

// `row` must lie within m_days.
QString DayTableModel::text(int row, int column) const
{
    const stats::DaySummary &day = m_days[size_t(row)];
    const stats::SpanStatistics &s = day.statistics;
    const stats::StatisticsTexts texts(m_times, m_locale, m_unit);
    // Without a default label a compiler can warn of a column not handled here; OutOfRange leaves
    // the switch for the return below it.
    switch (Column(column)) {
    case Date:
        return log::fullYearDateText(day.date, m_locale);
    case Samples:
        return m_locale.toString(s.count);
    case Minimum:
        return texts.celsius(s.min);
    case Maximum:
        return texts.celsius(s.max);
    case Mean:
        return texts.celsius(s.mean);
    case OutOfRange:
    case ColumnCount:
        break;
    }
    return texts.timeOutOfRange(s);
}

} // namespace orvandel::app
