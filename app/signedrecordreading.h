#pragma once

#include "log/temperaturelog.h"
#include "report/reportwriter.h"

#include <QString>

#include <optional>

namespace orvandel::app {

// What a report of archived download `id` says of the record: the entry as
// the archive at `location` keeps it, its digest checked, and its
// signatures as they stand now. Made on a worker, never on the window's
// thread. None, with `error` empty, when the entry is no longer `log` (it
// was deleted since, and its number given to another); none with `error`
// saying why when it could not be read, or is damaged.
std::optional<report::SignedRecord> readSignedRecord(const QString &location, qint64 id,
                                                     const log::TemperatureLog &log, QString &error);

} // namespace orvandel::app
