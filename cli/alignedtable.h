#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

namespace orvandel::cli {

// Rows under their titles for reading in a terminal: each column as wide as
// its widest cell, two spaces between, a rule under the titles, `footer` on
// the last line; right-aligned where `rightAligned` says (numbers), no
// padding at a line's end. False when a write failed.
bool writeAlignedTable(const QStringList &titles, const std::vector<bool> &rightAligned,
                       const std::vector<QStringList> &rows, const QString &footer,
                       QIODevice &device);

} // namespace orvandel::cli
