#pragma once

#include "archive/loggername.h"

#include <QByteArray>

namespace orvandel::cli {

// The summary `summaryJson` with a "logger" object added: its "address",
// "name" and "location", the last two empty while the archive names none.
QByteArray summaryWithLogger(const QByteArray &summaryJson, const archive::LoggerName &logger);

} // namespace orvandel::cli
