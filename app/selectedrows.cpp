/*
 * Keeps from the selection only the valid top-level ranges of this model, sorts them by first row
 * and folds them together in one pass.
 */
#include "selectedrows.h"

#include <algorithm>

namespace orvandel::app {

std::vector<exporting::RowRange> selectedRows(const QItemSelection &selection,
                                              const QAbstractItemModel &model)
{
    std::vector<exporting::RowRange> ranges;
    for (const QItemSelectionRange &range : selection) {
        if (range.isValid() && range.model() == &model && !range.parent().isValid())
            ranges.push_back({range.top(), range.bottom()});
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const exporting::RowRange &a, const exporting::RowRange &b) { return a.first < b.first; });

    std::vector<exporting::RowRange> merged;
    for (const exporting::RowRange &range : ranges) {
        // Both ends are inclusive, hence the + 1: 2 to 4 and 5 to 7 become 2 to 7. The maximum
        // keeps 0 to 9 whole when 3 to 5 follows.
        if (!merged.empty() && range.first <= merged.back().last + 1)
            merged.back().last = qMax(merged.back().last, range.last);
        else
            merged.push_back(range);
    }
    return merged;
}

} // namespace orvandel::app
