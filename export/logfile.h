#pragma once

#include "logwriter.h"

#include <QString>

#include <functional>

class QIODevice;

namespace orvandel::exporting {

// Writes a file at `path` through a temporary file beside it that is renamed
// into place once complete: a failure leaves neither a half-written file nor
// a changed one. `write` writes the contents and says whether it could.
// Returns an empty text on success, otherwise one that names the path and
// the system's reason.
QString writeFileWhole(const QString &path, const std::function<bool(QIODevice &)> &write);

// The whole log, as `writer` writes it, to the file at `path` (as
// writeFileWhole). A write stopped for a cancel request in `control` leaves
// nothing and gives an empty text too: control->stoppedByCancel() tells.
QString writeLogFile(const QString &path, const log::TemperatureLog &log, const LogWriter &writer,
                     WriteControl *control = nullptr);

} // namespace orvandel::exporting
