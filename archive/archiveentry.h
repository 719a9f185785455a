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
    // What the logger is called and where it stands now, as the archive
    // names it (empty when unnamed): no part of the record, which the
    // digest covers, since a logger may be renamed after.
    QString loggerName;
    QString loggerLocation;
    // Only when the entry is opened: the listing reads what it shows.
    QByteArray digest;
    // The name of the algorithm `digest` was made with (entrydigest.h).
    QString digestAlgorithm;
};

} // namespace orvandel::archive
