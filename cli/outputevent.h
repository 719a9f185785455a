#pragma once

#include "cli/exportoptions.h"
#include "stats/limits.h"

#include <QJsonObject>
#include <QString>

namespace orvandel::cli {

// What the audit trail records of a log written out: an export (its format
// and file, "-" for standard output) or a report (its file, the SHA-256 of
// the PDF as written, the limits it judged by).
struct OutputEvent final
{
    QString kind;
    QJsonObject details;
    // Why the event could not be made (the report could not be read back).
    QString error;
};

// The event for what `options` just wrote, judged by `limits`.
OutputEvent outputEvent(const ExportOptions &options, const stats::Limits &limits);

} // namespace orvandel::cli
