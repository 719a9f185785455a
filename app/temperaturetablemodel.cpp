#include "temperaturetablemodel.h"

#include "log/displaytexts.h"

#include <QColor>
#include <QLocale>

#include <limits>
#include <utility>

namespace orvandel::app {

bool TemperatureTableModel::isCell(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && index.row() >= 0
           && index.row() < rowCount() && index.column() >= 0 && index.column() < ColumnCount;
}

TemperatureTableModel::TemperatureTableModel(QObject *parent)
    : QAbstractTableModel(parent), m_log(std::make_shared<const log::TemperatureLog>())
{
}

int TemperatureTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // A view counts rows in int; a log beyond that shows its first 2^31 - 1.
    return m_log->isEmpty() ? 1 : int(qMin<qsizetype>(m_log->size(), std::numeric_limits<int>::max()));
}

int TemperatureTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

namespace {

// Beyond an alarm limit the alarm's colours; beyond only a warning limit
// amber, either side, its words saying which.
QVariant limitMark(const stats::Limits &limits, double celsius, int role)
{
    const bool above = limits.isAbove(celsius);
    if (above || limits.isBelow(celsius)) {
        if (role == Qt::ForegroundRole)
            return QColor(above ? QColor(190, 20, 20) : QColor(20, 60, 200));
        return above ? TemperatureTableModel::tr("above the upper limit")
                     : TemperatureTableModel::tr("below the lower limit");
    }
    const stats::Limits warning = limits.warning();
    const bool aboveWarning = warning.isAbove(celsius);
    if (!aboveWarning && !warning.isBelow(celsius))
        return {};
    if (role == Qt::ForegroundRole)
        return QColor(160, 90, 0);
    return aboveWarning ? TemperatureTableModel::tr("above the upper warning limit")
                        : TemperatureTableModel::tr("below the lower warning limit");
}

} // namespace

QVariant TemperatureTableModel::data(const QModelIndex &index, int role) const
{
    if (!isCell(index) || index.row() >= m_log->size())
        return {};

    const qsizetype row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == TimeColumn)
            return log::generalDateText(m_log->localTimeAt(row), QLocale());
        return log::temperatureText(m_log->celsiusAt(row), QLocale(), m_unit);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        // With its UTC offset, the hour that repeats when clocks go back can
        // be told apart, by the pointer and by a screen reader alike.
        if (index.column() == TimeColumn) {
            // A local time writes no offset in ISO form; a fixed-offset one does.
            const QDateTime local = m_log->localTimeAt(row);
            return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
        }
        // A temperature beyond a limit is said in words, never by colour alone.
        if (role == Qt::AccessibleDescriptionRole)
            return limitMark(m_limits, m_log->celsiusAt(row), role);
        return {};
    case Qt::ForegroundRole:
        if (index.column() == CelsiusColumn)
            return limitMark(m_limits, m_log->celsiusAt(row), role);
        return {};
    default:
        return {};
    }
}

void TemperatureTableModel::setLimits(const stats::Limits &limits)
{
    m_limits = limits;
    if (!m_log->isEmpty())
        emit dataChanged(index(0, CelsiusColumn), index(rowCount() - 1, CelsiusColumn),
                         {Qt::ForegroundRole, Qt::AccessibleDescriptionRole});
}

QVariant TemperatureTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case TimeColumn:
        return log::timeColumnTitle();
    case CelsiusColumn:
        // The described title starts with a blank, which a screen reader need not hear.
        return role == Qt::AccessibleTextRole ? log::temperatureColumnName(m_unit)
                                              : log::temperatureColumnTitle(m_unit);
    default:
        return {};
    }
}

Qt::ItemFlags TemperatureTableModel::flags(const QModelIndex &index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void TemperatureTableModel::setLog(log::TemperatureLog log)
{
    beginResetModel();
    m_log = std::make_shared<const log::TemperatureLog>(std::move(log));
    endResetModel();
}

void TemperatureTableModel::setUnit(log::TemperatureUnit unit)
{
    if (unit == m_unit)
        return;
    m_unit = unit;
    refreshTexts();
}

void TemperatureTableModel::refreshTexts()
{
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1),
                     {Qt::DisplayRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

} // namespace orvandel::app
