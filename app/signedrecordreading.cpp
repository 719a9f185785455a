/*
 * Builds the archive's part of a report. The entry is read and compared with the log in hand
 * before its signatures are fetched. Each early return gives none, and `error` then separates a
 * real failure from an entry that is simply not this log any more.
 */
#include "signedrecordreading.h"

#include "archive/archive.h"
#include "archive/signature.h"

#include <QCoreApplication>

#include <cstring>

namespace orvandel::app {

namespace {

// Gives the free function below a translation context for its text, as it has no class of its own
// to call tr() on.
class SignedRecordTr final
{
    Q_DECLARE_TR_FUNCTIONS(SignedRecord)
};

bool sameRecording(const log::TemperatureLog &a, const log::TemperatureLog &b)
{
    // The sizes are compared before the bytes, so memcmp() reads past neither array, and empty
    // ones are not handed to it, as their data() may be null. Comparing bytes makes a NaN equal to
    // the same NaN, which == would not.
    return a.firstSampleSecsSinceEpoch() == b.firstSampleSecsSinceEpoch()
            && a.intervalSecs() == b.intervalSecs() && a.deviceAddress() == b.deviceAddress()
            && a.celsius().size() == b.celsius().size()
            && (a.celsius().empty()
                || std::memcmp(a.celsius().data(), b.celsius().data(), a.celsius().size() * sizeof(double)) == 0);
}

} // namespace

std::optional<report::SignedRecord> readSignedRecord(const QString &location, qint64 id,
                                                     const log::TemperatureLog &log, QString &error)
{
    error.clear();
    // Never copied into a new format here: the keeper does that.
    archive::Archive archive(location, archive::Downloader::current(), archive::Archive::Upgrade::Never);
    if (!archive.isOpen()) {
        error = archive.error();
        return std::nullopt;
    }
    const archive::Archive::Opened opened = archive.read(id);
    if (opened.damaged) {
        error = SignedRecordTr::tr("The archived download %1 is damaged").arg(id);
        return std::nullopt;
    }
    // Deleted since: the log shown is no archived download any more.
    if (!opened.log) {
        // A missing entry comes with a text too. That one text is held back, so that `error` stays
        // empty for a deleted entry; other texts are passed on as failures.
        if (opened.error != archive::Archive::noEntryText(id))
            error = opened.error;
        return std::nullopt;
    }
    if (!sameRecording(*opened.log, log))
        return std::nullopt;
    const archive::Archive::Signatures found = archive.signatures(id);
    if (!found.error.isEmpty()) {
        error = found.error;
        return std::nullopt;
    }
    const archive::ArchiveEntry &entry = opened.entry;
    report::SignedRecord record{entry.id, entry.digest, entry.workstation, entry.user,
                                entry.downloadedMsecsSinceEpoch, {}};
    for (const archive::Signature &signature : found.signatures)
        record.signatures.push_back(
                {archive::SignatureText::shown(signature), archive::SignatureText::assessment(signature)});
    return record;
}

} // namespace orvandel::app
