#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QtGlobal>

namespace orvandel::archive {

// One act on the archive, as its audit trail records it. Events are only
// ever added, oldest first; each one's chain digest covers the one before.
struct AuditEvent final
{
    // 1 for the archive's first event, one more for each after it.
    qint64 sequence = 0;
    // UTC, in microseconds since 1970: the server's clock on a server, this
    // computer's on a local archive.
    qint64 timeUsecsSinceEpoch = 0;
    // The operating-system account and the workstation it acted from.
    QString account;
    QString workstation;
    // The database role the server saw acting; empty on a local archive.
    QString role;
    // What was done: one of the kinds below.
    QString kind;
    // The entry acted on; 0 for none.
    qint64 entryId = 0;
    // What else the act was about, as a JSON object.
    QString details;
    QByteArray chain;
};

// The kinds of event, as the trail names them.
namespace eventkind {
inline constexpr QLatin1String kKept("download kept");
inline constexpr QLatin1String kDownloadedAgain("downloaded again");
inline constexpr QLatin1String kSent("download sent");
inline constexpr QLatin1String kFormatChanged("format changed");
inline constexpr QLatin1String kDeleted("entry deleted");
inline constexpr QLatin1String kExported("exported");
inline constexpr QLatin1String kReportWritten("report written");
inline constexpr QLatin1String kLimitsChanged("limits changed");
inline constexpr QLatin1String kSigned("signed");
inline constexpr QLatin1String kSigningRefused("signing refused");
inline constexpr QLatin1String kLoggerNamed("logger named");
} // namespace eventkind

} // namespace orvandel::archive
