#pragma once

#include "export/logwriter.h"

#include <QItemSelection>
#include <QString>

namespace orvandel::app {

class TemperatureTableModel;

// The rows that `selection` touches, whole and in the log's order, as the
// export's tab-separated text in the default locale and the table's unit: a header line of the
// trimmed column titles, each line ending in a newline, the form a
// spreadsheet takes from the clipboard.
QString copyText(const TemperatureTableModel &model, const QItemSelection &selection);

// The writer of that text.
exporting::LogWriter copyWriter(log::TemperatureUnit unit);

} // namespace orvandel::app
