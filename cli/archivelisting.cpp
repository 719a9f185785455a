/*
 * Writes archive entries either as CSV or as a padded table, in the order they are given. Both
 * forms first gather the signatures into one text per entry id and then look each entry up there,
 * which spares a search through all signatures for every entry. The CSV goes out line by line with
 * numbers in the same form everywhere, whereas the table collects all its rows first, since column
 * widths depend on every cell, and writes its numbers in the locale.
 */
#include "archivelisting.h"

#include "alignedtable.h"

#include "export/chunkedoutput.h"
#include "export/logwriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>

namespace orvandel::cli {

namespace {

// The local time of the instant with the offset it had then.
QString isoWithOffset(qint64 msecsSinceEpoch)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::LocalTime);
    // Qt prints a plain local time without its offset, so the value is first tied to the offset it
    // has. Instant 0 in a zone one hour ahead reads 1970-01-01T01:00:00+01:00.
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

// Each entry's signatures as meaning:role, oldest first, joined by ';'.
QHash<qint64, QString> signedBy(const std::vector<archive::Signature> &signatures)
{
    QHash<qint64, QString> cells;
    // Nothing is sorted here: the texts join in the order of the vector, so the caller must pass
    // the signatures oldest first.
    for (const archive::Signature &signature : signatures) {
        // The first signature of an id inserts an empty cell, and the emptiness test then leaves
        // out the separator before it.
        QString &cell = cells[signature.entryId];
        if (!cell.isEmpty())
            cell += u';';
        cell += archive::meaningName(signature.meaning) + u':' + signature.role;
    }
    return cells;
}

QString minutes(qint64 intervalSecs)
{
    // Seventeen significant digits bring back the same double when read, and the 'g' form drops
    // trailing zeros: 600 seconds give 10 and 90 give 1.5.
    return QString::number(double(intervalSecs) / 60.0, 'g', 17);
}

} // namespace

bool writeArchiveCsv(const std::vector<archive::ArchiveEntry> &entries,
                     const std::vector<archive::Signature> &signatures, QIODevice &device)
{
    // An id without signatures is not in the map, and value() then yields an empty text, so its
    // column stays in place.
    const QHash<qint64, QString> cells = signedBy(signatures);
    exporting::ChunkedOutput output(device);
    output.append(QStringLiteral("id,device,first_sample,samples,interval_minutes,downloaded_at,"
                                 "workstation,user,signatures,name,location\r\n"));
    for (const archive::ArchiveEntry &entry : entries) {
        // The order of these fields must follow the header above. The texts taken from the entry
        // go through csvField; numbers and instants are formed here without commas and need no
        // such step.
        output.append(QString::number(entry.id) + u',' + exporting::csvField(entry.deviceAddress, u',')
                      + u',' + isoWithOffset(entry.firstSampleMsecsSinceEpoch) + u','
                      + QString::number(entry.sampleCount) + u',' + minutes(entry.intervalSecs) + u','
                      + isoWithOffset(entry.lastDownloadedMsecsSinceEpoch) + u','
                      + exporting::csvField(entry.workstation, u',') + u','
                      + exporting::csvField(entry.user, u',') + u','
                      + exporting::csvField(cells.value(entry.id), u',') + u','
                      + exporting::csvField(entry.loggerName, u',') + u','
                      + exporting::csvField(entry.loggerLocation, u',') + QStringLiteral("\r\n"));
    }
    return output.flush();
}

bool writeArchiveTable(const std::vector<archive::ArchiveEntry> &entries,
                       const std::vector<archive::Signature> &signatures, const QLocale &locale,
                       QIODevice &device)
{
    const QHash<qint64, QString> cells = signedBy(signatures);
    // The macro only marks the literals for translation. The lookup happens in the loop below on
    // each call, so the static array does not fix the language.
    static const char *const kTitles[] = {
        QT_TRANSLATE_NOOP("ArchiveListing", "ID"),      QT_TRANSLATE_NOOP("ArchiveListing", "Device"),
        QT_TRANSLATE_NOOP("ArchiveListing", "Name"),    QT_TRANSLATE_NOOP("ArchiveListing", "Location"),
        QT_TRANSLATE_NOOP("ArchiveListing", "First sample"), QT_TRANSLATE_NOOP("ArchiveListing", "Samples"),
        QT_TRANSLATE_NOOP("ArchiveListing", "Interval (min)"),
        QT_TRANSLATE_NOOP("ArchiveListing", "Downloaded at"),
        QT_TRANSLATE_NOOP("ArchiveListing", "Workstation"), QT_TRANSLATE_NOOP("ArchiveListing", "User"),
        QT_TRANSLATE_NOOP("ArchiveListing", "Signatures"),
    };
    QStringList titles;
    for (const char *title : kTitles)
        titles << QCoreApplication::translate("ArchiveListing", title);
    std::vector<QStringList> rows;
    rows.reserve(entries.size());
    for (const archive::ArchiveEntry &entry : entries) {
        // The cells must keep the order of kTitles and of the alignment flags below, where
        // positions 0, 5 and 6 are the id, the sample count and the interval.
        rows.push_back({locale.toString(entry.id), entry.deviceAddress, entry.loggerName,
                        entry.loggerLocation,
                        isoWithOffset(entry.firstSampleMsecsSinceEpoch),
                        locale.toString(entry.sampleCount),
                        locale.toString(double(entry.intervalSecs) / 60.0, 'g', 17),
                        isoWithOffset(entry.lastDownloadedMsecsSinceEpoch), entry.workstation,
                        entry.user, cells.value(entry.id)});
    }
    // One entry has a text of its own; an empty archive takes the other branch and reads "0
    // downloads" in English.
    const QString footer = entries.size() == 1
            ? QCoreApplication::translate("ArchiveListing", "1 download")
            : QCoreApplication::translate("ArchiveListing", "%1 downloads")
                      .arg(locale.toString(qint64(entries.size())));
    // Numbers right-aligned, texts left-aligned.
    return writeAlignedTable(titles, {true, false, false, false, false, true, true, false, false, false, false}, rows,
                             footer, device);
}

} // namespace orvandel::cli
