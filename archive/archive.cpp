#include "archive.h"

#include "entrydigest.h"
#include "eventchain.h"
#include "log/plausibility.h"
#include "samplebytes.h"
#include "store.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>

#include <future>
#include <utility>

namespace orvandel::archive {

namespace {

// A null text would be bound as SQL's NULL; an unknown address is an empty one.
QString notNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Every field of an entry but its samples, whose length comes last.
bool selectEntry(QSqlQuery &query, qint64 id)
{
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
            "SELECT device, first_sample_ms, interval_secs, sample_count, downloaded_ms, "
            "last_downloaded_ms, program_version, workstation, user_name, hash, digest, "
            "length(samples) FROM entries WHERE id = ?"));
    query.addBindValue(id);
    return execPrepared(query);
}

constexpr int kSamplesLengthColumn = 11;

QString utcText(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs);
}

ArchiveEntry entryOfRow(const QSqlQuery &query, qint64 id)
{
    ArchiveEntry entry;
    entry.id = id;
    entry.deviceAddress = query.value(0).toString();
    entry.firstSampleMsecsSinceEpoch = query.value(1).toLongLong();
    entry.intervalSecs = query.value(2).toLongLong();
    entry.sampleCount = query.value(3).toLongLong();
    entry.downloadedMsecsSinceEpoch = query.value(4).toLongLong();
    entry.lastDownloadedMsecsSinceEpoch = query.value(5).toLongLong();
    entry.programVersion = query.value(6).toString();
    entry.workstation = query.value(7).toString();
    entry.user = query.value(8).toString();
    entry.digest = query.value(9).toByteArray();
    entry.digestAlgorithm = query.value(10).toString();
    return entry;
}

} // namespace

Archive::Archive(const QString &location, Downloader downloader, Upgrade upgrade)
    : m_location(location), m_upgrade(upgrade), m_downloader(std::move(downloader))
{
    openStore();
}

void Archive::openStore()
{
    m_store = makeStore(m_location);
    m_error.clear();
    QString reason;
    const int version = m_store->openOrCreate(reason);
    if (version < 0) {
        m_error = failure(reason);
        return;
    }
    if (version > kSchemaVersion) {
        m_error = newerVersion(version);
        return;
    }
    // A new archive's tables are made at once; only an older one is copied.
    if (version > 0 && version < kSchemaVersion && m_upgrade == Upgrade::Never) {
        m_error = tr("The archive %1 is being brought up to date; try again in a moment.")
                          .arg(m_store->location());
        return;
    }
    if (!m_store->makeDurable(reason)) {
        m_error = failure(reason);
        return;
    }
    m_error = version < kSchemaVersion ? upgrade() : protect();
    if (isOpen())
        m_store->noteFileState();
}

QString Archive::newerVersion(int version) const
{
    return tr("The archive %1 was written by a newer version of Orvandel (format %2; this "
              "one reads format %3 and older). It was left as it is.")
            .arg(m_store->location())
            .arg(version)
            .arg(kSchemaVersion);
}

// The file changed since this connection last wrote it: what the connection
// holds of it (pages in memory, the log beside it) may be of another file,
// so it is left for a new one.
void Archive::reopen()
{
    checkpoint();
    m_checkpointOwed = false;
    m_store.reset();
    openStore();
}

// Made or brought up to date inside the write lock, so two programs starting
// at once agree; the version is read again there, as the other may have won.
QString Archive::upgrade()
{
    QString reason;
    if (!m_store->beginWrite(reason))
        return failure(reason);
    const int version = m_store->schemaVersion(reason);
    if (version < 0 || version > kSchemaVersion) {
        m_store->rollback();
        return version < 0 ? failure(reason)
                           : tr("The archive %1 was written by a newer version of Orvandel.")
                                     .arg(m_store->location());
    }
    const std::vector<QStringList> steps = m_store->schemaSteps();
    for (int step = version; step < kSchemaVersion; ++step) {
        for (const QString &statement : steps.at(size_t(step))) {
            QSqlQuery query(m_store->database());
            if (!query.exec(statement)) {
                const QString why = queryErrorText(query.lastError());
                m_store->rollback();
                return failure(why);
            }
        }
    }
    // A new archive was never in another format; an older one records its change.
    if (version > 0
        && appendEvent(eventkind::kFormatChanged, 0,
                       {{QStringLiteral("from"), version}, {QStringLiteral("to"), kSchemaVersion}},
                       reason)
                == 0) {
        m_store->rollback();
        return failure(reason);
    }
    // Protected once every table is there, the version's own too.
    if (!m_store->setSchemaVersion(kSchemaVersion, reason) || !m_store->protectRecords(reason)
        || !m_store->commit(reason)) {
        m_store->rollback();
        return failure(reason);
    }
    m_checkpointOwed = true;
    return {};
}

// An archive of this format made before its owner protected it, or before
// the group of its users existed, is protected as its owner opens it.
QString Archive::protect()
{
    QString reason;
    bool owed = false;
    if (!m_store->protectionOwed(owed, reason))
        return failure(reason);
    if (!owed)
        return {};
    if (!m_store->beginWrite(reason))
        return failure(reason);
    if (!m_store->protectRecords(reason) || !m_store->commit(reason)) {
        m_store->rollback();
        return failure(reason);
    }
    return {};
}

Archive::~Archive()
{
    if (m_checkpointOwed)
        checkpoint();
}

QString Archive::checkpoint()
{
    if (!isOpen())
        return m_error;
    // Copied into a file replaced since, this connection's pages would mix
    // with another archive's: the next save opens it again instead. A file
    // moved away is still the one written, and what is owed goes there, so
    // that no log of it is left where a new archive would be made.
    if (!m_checkpointOwed || !(m_store->isFileAsNoted() || m_store->hasMoved()))
        return {};
    // Made newer by another program meanwhile, it is left as it is.
    QString reason;
    if (m_store->schemaVersion(reason) > kSchemaVersion)
        return {};
    if (!m_store->checkpoint(reason))
        return failure(reason);
    m_store->noteFileState();
    m_checkpointOwed = false;
    return {};
}

QString Archive::path() const
{
    return m_store->location();
}

QString Archive::damagedText(qint64 id)
{
    return tr("The archived download %1 is damaged").arg(id);
}

QString Archive::failure(const QString &reason) const
{
    return tr("Cannot use the archive %1: %2").arg(m_store->location(), reason);
}

Archive::Saved Archive::save(const log::TemperatureLog &log, const QString &programVersion,
                             qint64 downloadedMsecsSinceEpoch)
{
    return saveEntry(log, programVersion, downloadedMsecsSinceEpoch, m_downloader, std::nullopt);
}

Archive::Saved Archive::saveToSend(const log::TemperatureLog &log, const QString &programVersion,
                                   qint64 downloadedMsecsSinceEpoch, const QString &server)
{
    return saveEntry(log, programVersion, downloadedMsecsSinceEpoch, m_downloader, notNull(server));
}

Archive::Saved Archive::saveSent(const Waiting &waiting, const log::TemperatureLog &log)
{
    return saveEntry(log, waiting.programVersion, waiting.downloadedMsecsSinceEpoch,
                     waiting.downloader, std::nullopt, Arrival::Sent);
}

std::vector<Archive::Waiting> Archive::waiting(QString &error)
{
    std::vector<Waiting> found;
    if (!isOpen()) {
        error = m_error;
        return found;
    }
    m_store->limitReadsToStoredBytes();
    QSqlQuery query(m_store->database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT entry_id, downloaded_ms, program_version, workstation, "
                                   "user_name, server FROM outbox ORDER BY downloaded_ms, entry_id"))) {
        error = failure(queryErrorText(query.lastError()));
        return found;
    }
    while (query.next()) {
        found.push_back({query.value(0).toLongLong(), query.value(1).toLongLong(),
                         query.value(2).toString(),
                         {query.value(3).toString(), query.value(4).toString()},
                         query.value(5).toString()});
    }
    return found;
}

QString Archive::markSent(const Waiting &waiting)
{
    if (!isOpen())
        return m_error;
    QSqlQuery query(m_store->database());
    query.prepare(QStringLiteral("DELETE FROM outbox WHERE entry_id = ? AND downloaded_ms = ?"));
    query.addBindValue(waiting.entryId);
    query.addBindValue(waiting.downloadedMsecsSinceEpoch);
    return execPrepared(query) ? QString() : failure(queryErrorText(query.lastError()));
}

Archive::Saved Archive::saveEntry(const log::TemperatureLog &log, const QString &programVersion,
                                  qint64 downloadedMsecsSinceEpoch, const Downloader &downloader,
                                  const std::optional<QString> &sendTo, Arrival arrival)
{
    Saved saved;
    if (!isOpen()) {
        saved.error = m_error;
        return saved;
    }
    // Never a save into a file this connection cannot vouch for: one moved,
    // replaced or written by another since is opened again.
    if (!m_store->isFileAsNoted()) {
        reopen();
        if (!isOpen()) {
            saved.error = m_error;
            return saved;
        }
    }
    // Made newer by another program since it was opened: left as it is,
    // the last save's checkpoint included.
    QString reason;
    const int version = m_store->schemaVersion(reason);
    if (version < 0 || version > kSchemaVersion) {
        saved.error = version < 0 ? failure(reason) : newerVersion(version);
        return saved;
    }
    // The last save's, so that saving in a loop keeps the log beside the
    // archive to one entry. Should it fail, the entries stay whole in the log.
    checkpoint();
    ArchiveEntry entry;
    entry.deviceAddress = notNull(log.deviceAddress());
    entry.firstSampleMsecsSinceEpoch = log.firstSampleSecsSinceEpoch() * 1000;
    entry.intervalSecs = log.intervalSecs();
    entry.sampleCount = log.size();
    entry.downloadedMsecsSinceEpoch = downloadedMsecsSinceEpoch;
    entry.lastDownloadedMsecsSinceEpoch = downloadedMsecsSinceEpoch;
    entry.programVersion = notNull(programVersion);
    entry.workstation = notNull(downloader.workstation);
    entry.user = notNull(downloader.user);
    entry.digestAlgorithm = kNewEntryDigest;
    // Bound as they are: a long log is not copied before SQL takes it.
    const QByteArray samples = sampleBytesView(log.celsius());
    // The digest of a long log takes about as long as SQLite's writing it: it
    // is worked out beside the write and put in place before the commit.
    std::future<QByteArray> digest =
            std::async(std::launch::async, [entry, samples] { return entryDigest(entry, samples); });

    if (!m_store->beginWrite(reason)) {
        saved.error = failure(reason);
        return saved;
    }
    const auto refuse = [&](const QString &why) {
        m_store->rollback();
        saved.error = why;
        saved.id = 0;
        return saved;
    };
    const auto fail = [&](const QString &why) { return refuse(failure(why)); };
    // Again inside the write, where no other program can change it.
    const int writtenVersion = m_store->schemaVersion(reason);
    if (writtenVersion < 0)
        return fail(reason);
    if (writtenVersion > kSchemaVersion)
        return refuse(newerVersion(writtenVersion));
    if (writtenVersion < kSchemaVersion)
        return fail(tr("its format was changed to %1 while it was open").arg(writtenVersion));

    // The same recording kept before: the entries of its logger, start,
    // interval and count whose samples are the same bytes, compared the
    // store's own way rather than read as a query's value (which a server
    // sends as text twice their size).
    std::vector<qint64> candidates;
    {
        QSqlQuery same(m_store->database());
        same.setForwardOnly(true);
        same.prepare(QStringLiteral("SELECT id FROM entries WHERE device = ? AND first_sample_ms = ? "
                                    "AND interval_secs = ? AND sample_count = ? AND length(samples) = ?"));
        same.addBindValue(entry.deviceAddress);
        same.addBindValue(entry.firstSampleMsecsSinceEpoch);
        same.addBindValue(entry.intervalSecs);
        same.addBindValue(entry.sampleCount);
        same.addBindValue(qint64(samples.size()));
        if (!execPrepared(same))
            return fail(queryErrorText(same.lastError()));
        while (same.next())
            candidates.push_back(same.value(0).toLongLong());
    }
    for (const qint64 id : candidates) {
        bool same = false;
        if (!m_store->compareSamples(id, samples, same, reason))
            return fail(reason);
        if (!same)
            continue;
        // A damaged entry is no record of this recording: the download is
        // kept anew beside it, and the damage said.
        bool intact = false;
        if (!isIntact(id, samples, intact, reason))
            return fail(reason);
        if (!intact) {
            saved.damagedIds.push_back(id);
            continue;
        }
        saved.id = id;
        saved.alreadyKept = true;
        break;
    }

    if (saved.alreadyKept) {
        // This very download recorded before: it was sent, and the sender
        // did not live to note it.
        QSqlQuery recorded(m_store->database());
        recorded.prepare(QStringLiteral("SELECT COUNT(*) FROM downloads WHERE entry_id = ? AND "
                                        "downloaded_ms = ? AND workstation = ? AND user_name = ?"));
        recorded.addBindValue(saved.id);
        recorded.addBindValue(downloadedMsecsSinceEpoch);
        recorded.addBindValue(entry.workstation);
        recorded.addBindValue(entry.user);
        if (!execPrepared(recorded) || !recorded.next())
            return fail(queryErrorText(recorded.lastError()));
        const bool already = recorded.value(0).toLongLong() > 0;
        recorded.finish();
        if (already) {
            if (!m_store->commit(reason))
                return fail(reason);
            return saved;
        }
    } else {
        // A stand-in of the digest's length until the digest is done.
        entry.digest = QByteArray(kDigestBytes, '\0');
        if (m_keptForManySaves)
            m_store->makeRoomFor(samples.size());
        saved.id = m_store->insertEntry(entry, samples, reason);
        if (saved.id == 0)
            return fail(reason);
        // While the digest is still being worked out, the samples' pages go
        // to the log beside the archive; the commit then has their sync left.
        m_store->writeAhead();
        entry.digest = digest.get();
        if (entry.digest.size() != kDigestBytes)
            return fail(tr("the digest of the samples could not be worked out"));
        if (!m_store->setDigest(saved.id, entry.digest, reason))
            return fail(reason);
    }

    QJsonObject details{{QStringLiteral("device"), entry.deviceAddress},
                        {QStringLiteral("samples"), entry.sampleCount},
                        {QStringLiteral("downloaded"), utcText(downloadedMsecsSinceEpoch)},
                        {QStringLiteral("program"), entry.programVersion}};
    QString kind = saved.alreadyKept ? eventkind::kDownloadedAgain : eventkind::kKept;
    // Sent by whoever sends it; who downloaded it is what the download says.
    if (arrival == Arrival::Sent) {
        kind = eventkind::kSent;
        details.insert(QStringLiteral("downloaded_by"), entry.user);
        details.insert(QStringLiteral("downloaded_at"), entry.workstation);
        details.insert(QStringLiteral("already_kept"), saved.alreadyKept);
    }
    const qint64 event = appendEvent(kind, saved.id, details, reason);
    if (event == 0)
        return fail(reason);

    // The download noted with its event, and for a save to send also marked
    // as waiting for its server: the outbox holds the same columns and the server.
    const auto note = [&](const QString &statement, const QVariantList &values) {
        QSqlQuery query(m_store->database());
        query.prepare(statement);
        for (const QVariant &value : values)
            query.addBindValue(value);
        return execPrepared(query) ? QString() : queryErrorText(query.lastError());
    };
    const QVariantList download{saved.id, downloadedMsecsSinceEpoch, entry.programVersion,
                                entry.workstation, entry.user};
    QString why = note(QStringLiteral("INSERT INTO downloads (entry_id, downloaded_ms, "
                                      "program_version, workstation, user_name, event_seq) "
                                      "VALUES (?, ?, ?, ?, ?, ?)"),
                       download + QVariantList{event});
    if (why.isEmpty() && sendTo)
        why = note(QStringLiteral("INSERT INTO outbox (entry_id, downloaded_ms, program_version, "
                                  "workstation, user_name, server) VALUES (?, ?, ?, ?, ?, ?)"),
                   download + QVariantList{*sendTo});
    if (!why.isEmpty())
        return fail(why);
    // After the download it names is noted, which a server checks.
    if (saved.alreadyKept
        && !m_store->noteLastDownload(saved.id, downloadedMsecsSinceEpoch, reason))
        return fail(reason);
    if (!m_store->commit(reason))
        return fail(reason);
    m_checkpointOwed = true;
    return saved;
}

// The entry's digest worked out over its own fields and `samples`, the
// bytes its samples were just found to be: its own digest, not the new
// download's, since the digest covers when and by whom it was downloaded.
bool Archive::isIntact(qint64 id, QByteArrayView samples, bool &intact, QString &error)
{
    QSqlQuery query(m_store->database());
    if (!selectEntry(query, id) || !query.next()) {
        error = queryErrorText(query.lastError());
        return false;
    }
    const ArchiveEntry entry = entryOfRow(query, id);
    intact = isKnownDigest(entry.digestAlgorithm) && entryDigest(entry, samples) == entry.digest;
    return true;
}

Archive::Listing Archive::list()
{
    Listing listing;
    if (!isOpen()) {
        listing.error = m_error;
        return listing;
    }
    m_store->limitReadsToStoredBytes();
    QSqlQuery query(m_store->database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
                "SELECT e.id, e.device, e.first_sample_ms, e.interval_secs, e.sample_count, "
                "e.downloaded_ms, e.last_downloaded_ms, e.program_version, e.workstation, "
                "e.user_name, l.name, l.location FROM entries e "
                "LEFT JOIN loggers l ON l.address = e.device "
                "ORDER BY e.last_downloaded_ms DESC, e.id DESC"))) {
        listing.error = failure(queryErrorText(query.lastError()));
        return listing;
    }
    while (query.next()) {
        ArchiveEntry entry;
        entry.id = query.value(0).toLongLong();
        entry.deviceAddress = query.value(1).toString();
        entry.firstSampleMsecsSinceEpoch = query.value(2).toLongLong();
        entry.intervalSecs = query.value(3).toLongLong();
        entry.sampleCount = query.value(4).toLongLong();
        entry.downloadedMsecsSinceEpoch = query.value(5).toLongLong();
        entry.lastDownloadedMsecsSinceEpoch = query.value(6).toLongLong();
        entry.programVersion = query.value(7).toString();
        entry.workstation = query.value(8).toString();
        entry.user = query.value(9).toString();
        entry.loggerName = query.value(10).toString();
        entry.loggerLocation = query.value(11).toString();
        listing.entries.push_back(std::move(entry));
    }
    return listing;
}

QString Archive::noEntryText(qint64 entryId)
{
    return tr("There is no archived download %1").arg(entryId);
}

Archive::Opened Archive::read(qint64 id)
{
    Opened opened;
    if (!isOpen()) {
        opened.error = m_error;
        return opened;
    }
    // The row and its samples from one snapshot, whatever another program
    // changes or deletes meanwhile.
    m_store->limitReadsToStoredBytes();
    QString reason;
    if (!m_store->beginRead(reason)) {
        opened.error = failure(reason);
        return opened;
    }
    readEntry(id, opened);
    LoggerName logger;
    if (opened.log && !readLogger(opened.entry.deviceAddress, logger, reason)) {
        opened.log.reset();
        opened.error = failure(reason);
    }
    opened.entry.loggerName = logger.name;
    opened.entry.loggerLocation = logger.location;
    m_store->endRead();
    return opened;
}

void Archive::readEntry(qint64 id, Opened &opened)
{
    qint64 byteCount = 0;
    {
        QSqlQuery query(m_store->database());
        query.setForwardOnly(true);
        // The samples' length only: they are read once, into the log.
        if (!selectEntry(query, id)) {
            opened.error = failure(queryErrorText(query.lastError()));
            return;
        }
        if (!query.next()) {
            opened.error = noEntryText(id);
            return;
        }
        opened.entry = entryOfRow(query, id);
        byteCount = query.value(kSamplesLengthColumn).toLongLong();
    }
    const ArchiveEntry &entry = opened.entry;
    const auto damaged = [&] {
        opened.damaged = true;
        opened.error = damagedText(id);
    };
    if (!isKnownDigest(entry.digestAlgorithm)) {
        opened.damaged = true;
        opened.error = tr("The archived download %1 names a digest this version does not know: %2")
                               .arg(id)
                               .arg(entry.digestAlgorithm);
        return;
    }
    // Nothing is made from a length the files cannot hold: a forged row
    // would otherwise take that much memory before it is found out.
    if (byteCount % qint64(sizeof(double)) != 0 || byteCount > m_store->storedBytesAtMost()
        || byteCount / qint64(sizeof(double)) != entry.sampleCount) {
        damaged();
        return;
    }
    // The log's own storage receives the bytes; they are hashed where they lie.
    std::vector<double> samples(size_t(entry.sampleCount));
    QString reason;
    if (!m_store->readSamples(id, reinterpret_cast<char *>(samples.data()), byteCount, reason)) {
        opened.error = failure(reason);
        return;
    }
    if (entryDigest(entry, QByteArrayView(reinterpret_cast<const char *>(samples.data()), byteCount))
        != entry.digest) {
        damaged();
        return;
    }
    samplesFromLittleEndian(samples);
    log::TemperatureLog log(entry.firstSampleMsecsSinceEpoch / 1000, entry.intervalSecs,
                            std::move(samples), entry.deviceAddress);
    // Its digest vouches only for the bytes, not that a program wrote them.
    if (const QString wrong = log::implausibility(log); !wrong.isEmpty()) {
        opened.error = tr("The archived download %1 cannot be shown: %2").arg(id).arg(wrong);
        return;
    }
    opened.log.emplace(std::move(log));
}

Archive::Signatures Archive::signatures(qint64 id)
{
    Signatures found;
    if (!isOpen()) {
        found.error = m_error;
        return found;
    }
    // The signatures and the samples they are judged against from one snapshot.
    m_store->limitReadsToStoredBytes();
    QString reason;
    if (!m_store->beginRead(reason)) {
        found.error = failure(reason);
        return found;
    }
    if (!m_store->readSignatures(id, found.signatures, reason)) {
        m_store->endRead();
        found.error = failure(reason);
        return found;
    }
    if (!found.signatures.empty()) {
        Opened opened;
        readEntry(id, opened);
        if (!opened.log && !opened.damaged) {
            m_store->endRead();
            found.signatures.clear();
            found.error = opened.error;
            return found;
        }
        for (Signature &signature : found.signatures)
            signature.valid = signature.valid && !opened.damaged;
    }
    m_store->endRead();
    return found;
}

Archive::Signatures Archive::allSignatures()
{
    Signatures found;
    if (!isOpen()) {
        found.error = m_error;
        return found;
    }
    QString reason;
    if (!m_store->readSignatures(std::nullopt, found.signatures, reason))
        found.error = failure(reason);
    return found;
}

QString Archive::remove(const std::vector<qint64> &ids, const QString &why)
{
    if (!isOpen())
        return m_error;
    const QString given = why.trimmed();
    if (given.isEmpty())
        return tr("Nothing was deleted from the archive %1: a deletion needs a reason").arg(path());
    QString reason;
    if (!m_store->beginWrite(reason))
        return failure(reason);
    for (const qint64 id : ids) {
        // What identified the entry stays in its event.
        QSqlQuery identity(m_store->database());
        identity.setForwardOnly(true);
        identity.prepare(QStringLiteral("SELECT device, first_sample_ms, interval_secs, sample_count, "
                                        "hash FROM entries WHERE id = ?"));
        identity.addBindValue(id);
        if (!execPrepared(identity)) {
            const QString why = queryErrorText(identity.lastError());
            m_store->rollback();
            return failure(why);
        }
        if (identity.next()) {
            const QJsonObject details{
                {QStringLiteral("device"), identity.value(0).toString()},
                {QStringLiteral("first_sample"), utcText(identity.value(1).toLongLong())},
                {QStringLiteral("interval_secs"), identity.value(2).toLongLong()},
                {QStringLiteral("samples"), identity.value(3).toLongLong()},
                {QStringLiteral("digest"), QString::fromLatin1(identity.value(4).toByteArray().toHex())},
                {QStringLiteral("reason"), given}};
            identity.finish();
            if (appendEvent(eventkind::kDeleted, id, details, reason) == 0) {
                m_store->rollback();
                return failure(reason);
            }
        }
        if (!m_store->removeEntry(id, given, reason)) {
            m_store->rollback();
            return failure(reason);
        }
    }
    if (!m_store->commit(reason)) {
        m_store->rollback();
        return failure(reason);
    }
    m_checkpointOwed = true;
    return {};
}

qint64 Archive::appendEvent(const QString &kind, qint64 entryId, const QJsonObject &details,
                            QString &error)
{
    AuditEvent event;
    event.account = notNull(m_downloader.user);
    event.workstation = notNull(m_downloader.workstation);
    event.kind = kind;
    event.entryId = entryId;
    event.details = QString::fromUtf8(QJsonDocument(details).toJson(QJsonDocument::Compact));
    return m_store->appendEvent(event, error) ? event.sequence : 0;
}

QString Archive::beginCurrentWrite()
{
    if (!isOpen())
        return m_error;
    if (!m_store->isFileAsNoted()) {
        reopen();
        if (!isOpen())
            return m_error;
    }
    QString reason;
    if (!m_store->beginWrite(reason))
        return failure(reason);
    const int version = m_store->schemaVersion(reason);
    if (version != kSchemaVersion) {
        m_store->rollback();
        return version < 0 ? failure(reason)
                           : version > kSchemaVersion
                ? newerVersion(version)
                : failure(tr("its format was changed to %1 while it was open").arg(version));
    }
    return {};
}

QString Archive::record(const QString &kind, qint64 entryId, const QJsonObject &details)
{
    if (const QString refused = beginCurrentWrite(); !refused.isEmpty())
        return refused;
    QString reason;
    if (appendEvent(kind, entryId, details, reason) == 0 || !m_store->commit(reason)) {
        m_store->rollback();
        return failure(reason);
    }
    m_checkpointOwed = true;
    return {};
}

QString Archive::nameLogger(const QString &address, const QString &name,
                            const std::optional<QString> &location)
{
    if (!isLoggerAddress(address))
        return LoggerNameTexts::notAnAddress(address);
    if (const QString refused = beginCurrentWrite(); !refused.isEmpty())
        return refused;
    // Read inside the write, so the event says what this change replaced.
    LoggerName before;
    QString reason;
    const auto fail = [&] {
        m_store->rollback();
        return failure(reason);
    };
    if (!readLogger(address.toUpper(), before, reason))
        return fail();
    const LoggerName after{before.address, notNull(name), notNull(location.value_or(before.location))};
    const QJsonObject details{{QStringLiteral("address"), after.address},
                              {QStringLiteral("old_name"), before.name},
                              {QStringLiteral("old_location"), before.location},
                              {QStringLiteral("name"), after.name},
                              {QStringLiteral("location"), after.location}};
    // The event first: on a server the owner's function names a logger only
    // after its event, so that no naming goes unrecorded.
    if (appendEvent(eventkind::kLoggerNamed, 0, details, reason) == 0
        || !m_store->setLoggerName(after, reason) || !m_store->commit(reason))
        return fail();
    m_checkpointOwed = true;
    return {};
}

bool Archive::readLogger(const QString &address, LoggerName &logger, QString &error)
{
    logger = LoggerName{address, {}, {}};
    QSqlQuery query(m_store->database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT name, location FROM loggers WHERE address = ?"));
    query.addBindValue(address);
    if (!execPrepared(query)) {
        error = queryErrorText(query.lastError());
        return false;
    }
    if (query.next()) {
        logger.name = query.value(0).toString();
        logger.location = query.value(1).toString();
    }
    return true;
}

LoggerName Archive::logger(const QString &address, QString &error)
{
    LoggerName logger{address, {}, {}};
    if (!isOpen()) {
        error = m_error;
        return logger;
    }
    QString reason;
    if (!readLogger(address, logger, reason))
        error = failure(reason);
    return logger;
}

Archive::Loggers Archive::loggers()
{
    Loggers found;
    if (!isOpen()) {
        found.error = m_error;
        return found;
    }
    QSqlQuery query(m_store->database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT address, name, location FROM loggers ORDER BY address"))) {
        found.error = failure(queryErrorText(query.lastError()));
        return found;
    }
    while (query.next())
        found.loggers.push_back({query.value(0).toString(), query.value(1).toString(),
                                 query.value(2).toString()});
    return found;
}

Archive::Events Archive::events()
{
    Events found;
    if (!isOpen()) {
        found.error = m_error;
        return found;
    }
    m_store->limitReadsToStoredBytes();
    QSqlQuery query(m_store->database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT seq, %1, account, workstation, role_name, kind, entry_id, "
                                   "details, chain FROM events ORDER BY seq")
                            .arg(m_store->eventTimeExpression()))) {
        found.error = failure(queryErrorText(query.lastError()));
        return found;
    }
    while (query.next()) {
        found.events.push_back({query.value(0).toLongLong(), query.value(1).toLongLong(),
                                query.value(2).toString(), query.value(3).toString(),
                                query.value(4).toString(), query.value(5).toString(),
                                query.value(6).toLongLong(), query.value(7).toString(),
                                query.value(8).toByteArray()});
    }
    return found;
}

QString Archive::brokenEventText(qint64 sequence)
{
    return tr("Event %1 was changed, removed or reordered").arg(sequence);
}

QString Archive::changedAfterSigningText(qint64 entryId, const QString &role)
{
    return tr("The archived download %1 changed after %2 signed it").arg(entryId).arg(role);
}

Archive::Verification Archive::verify()
{
    Verification verification;
    if (!isOpen()) {
        verification.failure = m_error;
        return verification;
    }
    m_store->limitReadsToStoredBytes();
    QString reason;
    if (!m_store->beginRead(reason)) {
        verification.failure = failure(reason);
        return verification;
    }
    verifyEntries(verification);
    if (verification.failure.isEmpty())
        verifyEvents(verification);
    if (verification.failure.isEmpty())
        verifySignatures(verification);
    m_store->endRead();
    return verification;
}

// The entries' fields first, then their samples through one buffer: a
// server's forward query would end at the first read of samples beside it.
// The digest is what is checked, so no log is made of them.
void Archive::verifyEntries(Verification &verification)
{
    std::vector<std::pair<ArchiveEntry, qint64>> entries;
    {
        QSqlQuery query(m_store->database());
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral(
                    "SELECT device, first_sample_ms, interval_secs, sample_count, downloaded_ms, "
                    "last_downloaded_ms, program_version, workstation, user_name, hash, digest, "
                    "length(samples), id FROM entries ORDER BY id"))) {
            verification.failure = failure(queryErrorText(query.lastError()));
            return;
        }
        while (query.next()) {
            entries.emplace_back(entryOfRow(query, query.value(kSamplesLengthColumn + 1).toLongLong()),
                                 query.value(kSamplesLengthColumn).toLongLong());
        }
    }
    QByteArray samples;
    for (const auto &[entry, byteCount] : entries) {
        // As when read: no length beyond what the files hold is believed.
        if (!isKnownDigest(entry.digestAlgorithm) || byteCount < 0
            || byteCount > m_store->storedBytesAtMost()
            || byteCount != entry.sampleCount * qint64(sizeof(double))) {
            verification.failure = damagedText(entry.id);
            return;
        }
        samples.resize(byteCount);
        QString reason;
        if (!m_store->readSamples(entry.id, samples.data(), byteCount, reason)) {
            verification.failure = failure(reason);
            return;
        }
        if (entryDigest(entry, samples) != entry.digest) {
            verification.failure = damagedText(entry.id);
            return;
        }
        ++verification.entries;
    }
}

void Archive::verifySignatures(Verification &verification)
{
    // The entries' digests were checked against their samples already: a
    // signature holds while its signed digest is the entry's.
    std::vector<Signature> signatures;
    QString reason;
    if (!m_store->readSignatures(std::nullopt, signatures, reason)) {
        verification.failure = failure(reason);
        return;
    }
    for (const Signature &signature : signatures) {
        if (!signature.valid) {
            verification.failure = changedAfterSigningText(signature.entryId, signature.role);
            return;
        }
        ++verification.signatures;
    }
}

void Archive::verifyEvents(Verification &verification)
{
    {
        QSqlQuery query(m_store->database());
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT seq, %1, account, workstation, role_name, kind, "
                                       "entry_id, details, chain FROM events ORDER BY seq")
                                .arg(m_store->eventTimeExpression()))) {
            verification.failure = failure(queryErrorText(query.lastError()));
            return;
        }
        QByteArray previous = firstChainPrevious();
        // Each event is the one after the last, and its digest chains it to it:
        // a gap names the event missing there, a digest that does not match
        // the event it is in.
        for (qint64 expected = 1; query.next(); ++expected) {
            const AuditEvent event{query.value(0).toLongLong(), query.value(1).toLongLong(),
                                   query.value(2).toString(),   query.value(3).toString(),
                                   query.value(4).toString(),   query.value(5).toString(),
                                   query.value(6).toLongLong(), query.value(7).toString(),
                                   query.value(8).toByteArray()};
            if (event.sequence != expected || eventChainDigest(previous, event) != event.chain) {
                verification.failure = brokenEventText(expected);
                return;
            }
            previous = event.chain;
            ++verification.events;
        }
    }
    // The chain alone cannot show its newest events gone: each download
    // names the event that recorded it.
    QSqlQuery missing(m_store->database());
    missing.setForwardOnly(true);
    missing.prepare(QStringLiteral(
            "SELECT d.event_seq FROM downloads d WHERE d.event_seq > 0 AND NOT EXISTS ("
            "SELECT 1 FROM events e WHERE e.seq = d.event_seq AND e.entry_id = d.entry_id "
            "AND e.kind IN (?, ?, ?)) ORDER BY d.event_seq LIMIT 1"));
    missing.addBindValue(QString(eventkind::kKept));
    missing.addBindValue(QString(eventkind::kDownloadedAgain));
    missing.addBindValue(QString(eventkind::kSent));
    if (!execPrepared(missing)) {
        verification.failure = failure(queryErrorText(missing.lastError()));
        return;
    }
    if (missing.next())
        verification.failure = brokenEventText(missing.value(0).toLongLong());
}

} // namespace orvandel::archive
