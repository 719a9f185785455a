#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace orvandel::archive {

struct ArchiveEntry;

// The digest kept with each entry, over every field it records and the
// samples' bytes. It shows a damaged or half-copied archive; anyone who can
// write the file can also write a matching digest, so it proves no origin.
QByteArray entryHash(const ArchiveEntry &entry, QByteArrayView sampleBytes);

} // namespace orvandel::archive
