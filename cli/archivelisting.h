#pragma once

#include "archive/archiveentry.h"
#include "archive/signature.h"

#include <QLocale>

#include <vector>

class QIODevice;

namespace orvandel::cli {

// The archive's entries for a program: RFC 4180 CSV with the header
// `id,device,first_sample,samples,interval_minutes,downloaded_at,workstation,user,signatures,name,location`,
// the instants in ISO 8601 with their local UTC offset, each entry's
// signatures among `signatures` as meaning:role, oldest first, joined by ';',
// and its logger's name and location as the archive names it now (added
// last, so that scripts reading the columns before by place read them still).
// False when a write failed.
bool writeArchiveCsv(const std::vector<archive::ArchiveEntry> &entries,
                     const std::vector<archive::Signature> &signatures, QIODevice &device);

// The same for reading in a terminal: aligned columns under translated
// titles, the name and location beside the device, the numbers in `locale`, the number of entries last.
bool writeArchiveTable(const std::vector<archive::ArchiveEntry> &entries,
                       const std::vector<archive::Signature> &signatures, const QLocale &locale,
                       QIODevice &device);

} // namespace orvandel::cli
