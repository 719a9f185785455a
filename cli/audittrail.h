#pragma once

#include "archive/auditevent.h"

#include <QLocale>

#include <vector>

class QIODevice;

namespace orvandel::cli {

// The archive's audit trail for a program: RFC 4180 CSV with the header
// `sequence,time,account,workstation,role,event,entry,details`, the time in
// ISO 8601 with its local UTC offset, the entry empty for none. False when a
// write failed.
bool writeAuditCsv(const std::vector<archive::AuditEvent> &events, QIODevice &device);

// The same for reading in a terminal: aligned columns under translated
// titles, the numbers in `locale`, the number of events last.
bool writeAuditTable(const std::vector<archive::AuditEvent> &events, const QLocale &locale,
                     QIODevice &device);

} // namespace orvandel::cli
