#pragma once

#include "stats/limits.h"

#include <QJsonObject>
#include <QString>

namespace orvandel::archive {

// An act to record in the audit trail, made the same way by the window and
// the command line: its kind and details, or why they could not be made.
struct EventDetails final
{
    QString kind;
    QJsonObject details;
    QString error;
};

// A log exported in `format` (exporting::formatName()) to `path`, empty for
// standard output ("-" in the trail).
EventDetails exportedEvent(const QString &format, const QString &path);
// The report PDF at `path`, read back for its SHA-256 so the trail names
// this very file, judged by `limits`.
EventDetails reportWrittenEvent(const QString &path, const stats::Limits &limits);
// The user's limits changed from `before` to `after`.
EventDetails limitsChangedEvent(const stats::Limits &before, const stats::Limits &after);

} // namespace orvandel::archive
