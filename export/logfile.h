#pragma once

#include "logwriter.h"

#include <QString>

namespace orvandel::exporting {

// Writes the whole log to the file at `path` through a temporary file beside
// it that is renamed into place once complete: a failure leaves neither a
// half-written file nor a changed one. Returns an empty text on success,
// otherwise one that names the path and the system's reason.
QString writeLogFile(const QString &path, const download::TemperatureLog &log, const LogWriter &writer);

} // namespace orvandel::exporting
