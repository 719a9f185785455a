#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1String>
#include <QString>
#include <QtGlobal>

namespace orvandel::archive {

struct ArchiveEntry;

// The digest algorithms an entry may name, by the name kept beside it. Entries kept
// before the name was kept carry BLAKE2b-256.
inline constexpr QLatin1String kBlake2b256Digest("blake2b-256");
inline constexpr QLatin1String kSha256Digest("sha-256");
// New entries: SHA-256 runs on the processor's own instructions where it has
// them, several times faster than BLAKE2b in software on a long log.
inline constexpr QLatin1String kNewEntryDigest = kSha256Digest;

// Every digest known is this long.
inline constexpr int kDigestBytes = 32;

bool isKnownDigest(const QString &name);

// The digest named by `entry.digestAlgorithm`, over every field the entry records and
// the samples' bytes; empty for a name this version does not know. It shows
// a damaged or half-copied archive; anyone who can write the file can also
// write a matching digest, so it proves no origin.
QByteArray entryDigest(const ArchiveEntry &entry, QByteArrayView sampleBytes);

} // namespace orvandel::archive
