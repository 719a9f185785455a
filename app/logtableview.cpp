#include "logtableview.h"

#include <QAccessible>
#include <QHeaderView>

namespace orvandel::app {

void LogTableView::keyboardSearch(const QString &search)
{
    Q_UNUSED(search);
}

void LogTableView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (!QAccessible::isActive()) {
        QTableView::selectionChanged(selected, deselected);
        return;
    }
    // What QTableView tells, from the first range rather than from a list
    // of every index the selection holds.
    announce(selected, true);
    announce(deselected, false);
    QAbstractItemView::selectionChanged(selected, deselected);
}

void LogTableView::announce(const QItemSelection &selection, bool added)
{
    if (selection.isEmpty() || !selection.constFirst().isValid())
        return;
    const QModelIndex cell = selection.constFirst().topLeft();
    // A table's accessible children count its headers' cells first.
    const int rowHeader = verticalHeader()->isHidden() ? 0 : 1;
    const int columnHeader = horizontalHeader()->isHidden() ? 0 : 1;
    QAccessibleEvent event(this, added ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    event.setChild((cell.row() + columnHeader) * (cell.model()->columnCount() + rowHeader) + cell.column()
                   + rowHeader);
    QAccessible::updateAccessibility(&event);
}

} // namespace orvandel::app
