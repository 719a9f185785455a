#include "entryhash.h"

#include "archiveentry.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace orvandel::archive {

namespace {

void addNumber(QCryptographicHash &hash, qint64 value)
{
    char bytes[sizeof value];
    qToLittleEndian(value, bytes);
    hash.addData(QByteArrayView(bytes, sizeof bytes));
}

// Length first, so no two different pairs of texts give the same bytes.
void addText(QCryptographicHash &hash, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    addNumber(hash, utf8.size());
    hash.addData(utf8);
}

} // namespace

QByteArray entryHash(const ArchiveEntry &entry, QByteArrayView sampleBytes)
{
    // BLAKE2b: as strong as SHA-256 and faster in software, which the
    // opening of a long entry feels.
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    hash.addData("orvandel-archive-entry-1");
    addText(hash, entry.deviceAddress);
    addNumber(hash, entry.firstSampleMsecsSinceEpoch);
    addNumber(hash, entry.intervalSecs);
    addNumber(hash, entry.sampleCount);
    addNumber(hash, entry.downloadedMsecsSinceEpoch);
    addText(hash, entry.programVersion);
    // Only when known, so entries kept before they were noted keep their digest.
    if (!entry.workstation.isEmpty() || !entry.user.isEmpty()) {
        addText(hash, entry.workstation);
        addText(hash, entry.user);
    }
    addNumber(hash, sampleBytes.size());
    hash.addData(sampleBytes);
    return hash.result();
}

} // namespace orvandel::archive
