#pragma once

#include "export/logwriter.h"

#include <QItemSelection>

#include <vector>

class QAbstractItemModel;

namespace orvandel::app {

// The rows of `model` that `selection` touches, whole, ascending and merged:
// a row in several ranges, or ranges that touch, come out as one range.
// Ranges rather than selected indexes: selecting all of a long log gives one
// range, but millions of indexes.
std::vector<exporting::RowRange> selectedRows(const QItemSelection &selection,
                                              const QAbstractItemModel &model);

} // namespace orvandel::app
