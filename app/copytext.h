#pragma once

#include <QItemSelection>
#include <QString>

class QAbstractItemModel;

namespace orvandel::app {

// The rows that `selection` touches, whole and in the model's order, as
// tab-separated text with a header line of the trimmed column titles, each
// line ending in a newline: the form a spreadsheet takes from the clipboard.
QString copyText(const QAbstractItemModel &model, const QItemSelection &selection);

} // namespace orvandel::app
