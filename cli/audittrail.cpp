/*
 * Writes audit events either as CSV or as an aligned table, one row per event in the order they
 * are given. Numbers in the CSV have the same form in every locale, while the table writes them in
 * the reader's. Both leave the entry cell empty when the event's entry id is not above zero, and
 * both return whether the output was written.
 */
#include "audittrail.h"

#include "alignedtable.h"

#include "export/chunkedoutput.h"
#include "export/logwriter.h"

#include <QCoreApplication>
#include <QDateTime>

namespace orvandel::cli {

namespace {

// The local time of the instant with the offset it had then, to the millisecond.
QString isoWithOffset(qint64 usecsSinceEpoch)
{
    // QDateTime counts in milliseconds, so the division drops the finer digits: 1,500,999
    // microseconds become 1500, printed as second 1.500.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(usecsSinceEpoch / 1000, Qt::LocalTime);
    // Tying the time to its offset makes Qt print that offset, which a plain local time would
    // lack.
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

// The commas around an empty cell are still written, so the details stay in the last column.
QString entryText(qint64 entryId)
{
    return entryId > 0 ? QString::number(entryId) : QString();
}

} // namespace

bool writeAuditCsv(const std::vector<archive::AuditEvent> &events, QIODevice &device)
{
    exporting::ChunkedOutput output(device);
    output.append(QStringLiteral("sequence,time,account,workstation,role,event,entry,details\r\n"));
    for (const archive::AuditEvent &event : events) {
        // The order must match the header. The five texts of the event go through csvField, while
        // the sequence, time and entry id are formed without commas.
        output.append(QString::number(event.sequence) + u','
                      + isoWithOffset(event.timeUsecsSinceEpoch) + u','
                      + exporting::csvField(event.account, u',') + u','
                      + exporting::csvField(event.workstation, u',') + u','
                      + exporting::csvField(event.role, u',') + u','
                      + exporting::csvField(event.kind, u',') + u',' + entryText(event.entryId)
                      + u',' + exporting::csvField(event.details, u',') + QStringLiteral("\r\n"));
    }
    return output.flush();
}

bool writeAuditTable(const std::vector<archive::AuditEvent> &events, const QLocale &locale,
                     QIODevice &device)
{
    // These literals are only marked for translation; the loop below translates them on each call,
    // in the language then in use.
    static const char *const kTitles[] = {
        QT_TRANSLATE_NOOP("AuditTrail", "Sequence"),    QT_TRANSLATE_NOOP("AuditTrail", "Time"),
        QT_TRANSLATE_NOOP("AuditTrail", "Account"),     QT_TRANSLATE_NOOP("AuditTrail", "Workstation"),
        QT_TRANSLATE_NOOP("AuditTrail", "Role"),        QT_TRANSLATE_NOOP("AuditTrail", "Event"),
        QT_TRANSLATE_NOOP("AuditTrail", "Entry"),       QT_TRANSLATE_NOOP("AuditTrail", "Details"),
    };
    QStringList titles;
    for (const char *title : kTitles)
        titles << QCoreApplication::translate("AuditTrail", title);
    std::vector<QStringList> rows;
    rows.reserve(events.size());
    for (const archive::AuditEvent &event : events) {
        // The entry id is tested here rather than through entryText, which gives plain digits
        // instead of the locale's. The cells keep the order of kTitles and of the alignment flags,
        // which set the sequence and the entry id to the right.
        rows.push_back({locale.toString(event.sequence), isoWithOffset(event.timeUsecsSinceEpoch),
                        event.account, event.workstation, event.role, event.kind,
                        event.entryId > 0 ? locale.toString(event.entryId) : QString(),
                        event.details});
    }
    // The singular has its own text, and zero events take the plural one.
    const QString footer = events.size() == 1
            ? QCoreApplication::translate("AuditTrail", "1 event")
            : QCoreApplication::translate("AuditTrail", "%1 events")
                      .arg(locale.toString(qint64(events.size())));
    // Numbers right-aligned, texts left-aligned.
    return writeAlignedTable(titles, {true, false, false, false, false, false, true, false}, rows,
                             footer, device);
}

} // namespace orvandel::cli
