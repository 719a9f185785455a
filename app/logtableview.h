#pragma once

#include <QTableView>

namespace orvandel::app {

// The temperature table's view, fit for logs of millions of rows. Typing in
// it does not search: matching a letter walks every row's text, which would
// freeze the window, and the times are in order anyway (Ctrl+Home, Ctrl+End
// and the chart reach any time). A change of selection is told to screen
// readers by its first cell, without listing every selected cell first, so
// selecting everything costs nothing per row.
class LogTableView final : public QTableView
{
    Q_OBJECT

public:
    using QTableView::QTableView;

    void keyboardSearch(const QString &search) override;

protected:
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    void announce(const QItemSelection &selection, bool added);
};

} // namespace orvandel::app
