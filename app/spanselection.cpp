/*
 * Makes the span's first row current, selects from there to the last column of its last row, and
 * ignores an empty or out-of-range span.
 */
#include "spanselection.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace orvandel::app {

void selectSpan(QAbstractItemView &view, qsizetype first, qsizetype last)
{
    const QAbstractItemModel *model = view.model();
    if (!model || first < 0 || last <= first || last > model->rowCount())
        return;
    const int lastColumn = model->columnCount() - 1;
    const QModelIndex from = model->index(int(first), 0);
    const QItemSelection rows(from, model->index(int(last - 1), lastColumn));
    // NoUpdate moves only the current row; select() then replaces the selection. With first 3 and
    // last 6, rows 3 to 5 are selected.
    view.selectionModel()->setCurrentIndex(from, QItemSelectionModel::NoUpdate);
    view.selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view.scrollTo(from);
}

} // namespace orvandel::app
