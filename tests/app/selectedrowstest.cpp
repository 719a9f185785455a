/*
 * Checks that selectedRows turns a selection of cells into whole-row ranges for one model:
 * ascending, merged where they overlap or touch, and without another model's. A table gives each
 * case its cell ranges and the rows expected; the loop builds a selection from them, and pairs()
 * makes the result comparable.
 */
#include "app/selectedrows.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace orvandel::app {
namespace {

// Standard pairs compare with == and are printed by gtest when a case fails.
std::vector<std::pair<qsizetype, qsizetype>> pairs(const std::vector<exporting::RowRange> &rows)
{
    std::vector<std::pair<qsizetype, qsizetype>> result;
    for (const exporting::RowRange &range : rows)
        result.emplace_back(range.first, range.last);
    return result;
}

TEST(SelectedRows, RangesComeOutWholeAscendingAndMerged)
{
    QStandardItemModel model(20, 2);
    QStandardItemModel other(20, 2);
    // Both corners are inclusive: (model, 9, 0, 12, 0) covers rows 9 to 12 of column 0.
    const auto cells = [&](const QAbstractItemModel &m, int top, int left, int bottom, int right) {
        return QItemSelectionRange(m.index(top, left), m.index(bottom, right));
    };
    const struct
    {
        const char *what;
        QList<QItemSelectionRange> ranges;
        std::vector<std::pair<qsizetype, qsizetype>> rows;
    } cases[] = {
        {"nothing", {}, {}},
        {"one cell is its whole row", {cells(model, 3, 1, 3, 1)}, {{3, 3}}},
        {"out of order", {cells(model, 9, 0, 12, 0), cells(model, 1, 1, 2, 1)}, {{1, 2}, {9, 12}}},
        {"overlapping", {cells(model, 2, 0, 6, 0), cells(model, 4, 1, 9, 1), cells(model, 5, 0, 5, 1)}, {{2, 9}}},
        {"touching", {cells(model, 0, 0, 0, 0), cells(model, 1, 1, 1, 1)}, {{0, 1}}},
        {"both columns of a row", {cells(model, 7, 0, 7, 0), cells(model, 7, 1, 7, 1)}, {{7, 7}}},
        {"another model's ranges are left out", {cells(other, 0, 0, 19, 1), cells(model, 4, 0, 4, 0)}, {{4, 4}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QItemSelection selection;
        // append() keeps the ranges as listed, disorder and overlaps included, so the merging
        // tested is selectedRows' own.
        for (const QItemSelectionRange &range : c.ranges)
            selection.append(range);
        EXPECT_EQ(pairs(selectedRows(selection, model)), c.rows);
    }
}

} // namespace
} // namespace orvandel::app
