#pragma once

#include <QStringList>
#include <QTableView>

#include <functional>
#include <utility>

namespace orvandel::app {

// The rows whose cells QTableView::sizeHintForColumn() reads to fit a column
// of `view` as it stands: those in sight and, around them, as many as the
// vertical header's resizeContentsPrecision(). First and last; last below
// first when the view has no rows.
std::pair<int, int> rowsFittedBy(const QTableView &view);

// A table view whose columns fit their contents as a QTableView's do, to
// the same widths, without measuring a thousand rows' texts a column: the
// model writes the texts of those rows in one go, each is judged by its
// characters' widths, and only the few that can be the widest are measured
// through the delegate. A long table's columns take milliseconds, not tens.
class FittingTableView final : public QTableView
{
    Q_OBJECT

public:
    // The texts of rows [first, last] of a column, as the model writes them.
    using ColumnTexts = std::function<QStringList(int column, int first, int last)>;

    explicit FittingTableView(QWidget *parent = nullptr);

    // Without texts, QTableView's own way.
    void setColumnTexts(ColumnTexts texts) { m_texts = std::move(texts); }
    const ColumnTexts &columnTexts() const { return m_texts; }

    int sizeHintForColumn(int column) const override;

private:
    ColumnTexts m_texts;
};

} // namespace orvandel::app
