#include "copytext.h"

#include "app/temperaturetablemodel.h"
#include "export/logwriter.h"

#include <QLocale>

#include <algorithm>
#include <utility>
#include <vector>

namespace orvandel::app {

QString copyText(const TemperatureTableModel &model, const QItemSelection &selection)
{
    // Ranges rather than selected indexes: selecting all of a long log gives
    // one range, but millions of indexes.
    std::vector<std::pair<int, int>> selected;
    for (const QItemSelectionRange &range : selection) {
        if (range.isValid() && range.model() == &model && !range.parent().isValid())
            selected.emplace_back(range.top(), range.bottom());
    }
    std::sort(selected.begin(), selected.end());

    // Merged, so a row touched by several ranges is written once.
    std::vector<exporting::RowRange> rows;
    for (const auto &[top, bottom] : selected) {
        if (!rows.empty() && top <= rows.back().last + 1)
            rows.back().last = qMax<qsizetype>(rows.back().last, bottom);
        else
            rows.push_back({top, bottom});
    }
    return exporting::LogWriter(exporting::Format::Tsv, QLocale()).text(model.log(), rows);
}

} // namespace orvandel::app
