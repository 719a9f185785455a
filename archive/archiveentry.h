#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace orvandel::archive {

// One kept download as the listing shows it: everything but the samples.
struct ArchiveEntry final
{
    qint64 id = 0;
    QString deviceAddress;
    qint64 firstSampleMsecsSinceEpoch = 0;
    qint64 intervalSecs = 0;
    qint64 sampleCount = 0;
    // The first download of this recording, UTC.
    qint64 downloadedMsecsSinceEpoch = 0;
    // The latest download of it; the same as the first unless downloaded again.
    qint64 lastDownloadedMsecsSinceEpoch = 0;
    QString programVersion;
    // Who made the first download; empty for entries kept before this was noted.
    QString workstation;
    QString user;
    // Only when the entry is opened: the listing reads what it shows.
    QByteArray digest;
    // The name of the algorithm `digest` was made with (entrydigest.h).
    QString digestAlgorithm;
};

} // namespace orvandel::archive
