#include "copytext.h"

#include <QAbstractItemModel>

#include <algorithm>
#include <utility>
#include <vector>

namespace orvandel::app {

QString copyText(const QAbstractItemModel &model, const QItemSelection &selection)
{
    // Ranges rather than selected indexes: selecting all of a long log gives
    // one range, but millions of indexes.
    std::vector<std::pair<int, int>> rows;
    for (const QItemSelectionRange &range : selection) {
        if (range.isValid() && range.model() == &model && !range.parent().isValid())
            rows.emplace_back(range.top(), range.bottom());
    }
    std::sort(rows.begin(), rows.end());

    const int columns = model.columnCount();
    const QChar tab = QLatin1Char('\t');
    const QChar newline = QLatin1Char('\n');

    QString text;
    for (int column = 0; column < columns; ++column) {
        if (column > 0)
            text += tab;
        text += model.headerData(column, Qt::Horizontal).toString().trimmed();
    }
    text += newline;

    int next = 0; // the first row not yet written
    for (const auto &[top, bottom] : rows) {
        for (int row = qMax(top, next); row <= bottom; ++row) {
            for (int column = 0; column < columns; ++column) {
                if (column > 0)
                    text += tab;
                text += model.index(row, column).data().toString();
            }
            text += newline;
        }
        next = qMax(next, bottom + 1);
    }
    return text;
}

} // namespace orvandel::app
