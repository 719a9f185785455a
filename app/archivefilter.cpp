/*
 * Keeps a row only if its first sample's day passes the date bounds and its text matches in one of
 * the given columns; each setter stores its criterion and has the rows tested again.
 */
#include "archivefilter.h"

#include <QDateTime>

#include <utility>

namespace orvandel::app {

ArchiveFilter::ArchiveFilter(QList<int> textColumns, QObject *parent)
    : QSortFilterProxyModel(parent), m_textColumns(std::move(textColumns))
{
}

void ArchiveFilter::setText(const QString &text)
{
    m_text = text.trimmed();
    invalidateRowsFilter();
}

void ArchiveFilter::setFirstSampleDates(std::optional<QDate> from, std::optional<QDate> to)
{
    m_from = from;
    m_to = to;
    invalidateRowsFilter();
}

bool ArchiveFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel &source = *sourceModel();
    if (m_from || m_to) {
        const qint64 ms = source.index(sourceRow, 0, sourceParent).data(kFirstSampleRole).toLongLong();
        const QDate day = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date();
        // Both bounds include their whole local day: a first sample at 23:59 on the `to` day
        // stays, while one at 00:00 the next day is dropped.
        if ((m_from && day < *m_from) || (m_to && day > *m_to))
            return false;
    }
    if (m_text.isEmpty())
        return true;
    for (const int column : m_textColumns) {
        if (source.index(sourceRow, column, sourceParent).data().toString().contains(m_text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace orvandel::app
