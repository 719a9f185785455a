#pragma once

#include "archive/eventdetails.h"
#include "cli/exportoptions.h"
#include "stats/limits.h"

namespace orvandel::cli {

// What the audit trail records of what `options` just wrote, judged by
// `limits`: an export (its format and file, "-" for standard output) or a
// report (its file, the SHA-256 of the PDF as written, the limits).
archive::EventDetails outputEvent(const ExportOptions &options, const stats::Limits &limits);

} // namespace orvandel::cli
