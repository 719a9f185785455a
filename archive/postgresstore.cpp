#include "postgresstore.h"

#include "serverprotection.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <QtEndian>

#include <libpq-fe.h>

#include <array>
#include <cstring>
#include <memory>

namespace orvandel::archive {

namespace {

// The server's numbers for the parameters' types (its catalog's, fixed for
// every version); libpq's own headers do not name them.
constexpr Oid kByteaOid = 17;
constexpr Oid kBigintOid = 20;
constexpr Oid kTextOid = 25;
constexpr int kTextFormat = 0;
constexpr int kBinaryFormat = 1;

// The connection Qt's driver holds; null when it is not libpq's. Qt names
// the handle's type by libpq's typedef or by the struct behind it,
// depending on its version.
PGconn *libpqConnection(const QSqlDatabase &database)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    const char *type = handle.typeName();
    if (!handle.isValid() || !type
        || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

QString libpqErrorText(PGconn *connection, const PGresult *result)
{
    const char *message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    const QString text = QString::fromUtf8(message).trimmed();
    return text.isEmpty() ? PostgresStore::tr("unknown database error") : text;
}

} // namespace

PostgresStore::PostgresStore(const QString &uri)
    : Store(QStringLiteral("QPSQL"), QStringLiteral("orvandel-server-archive")), m_address(uri)
{
}

QString PostgresStore::location() const
{
    // An address not understood is not repeated: it may hold a password.
    return m_address.shown().isEmpty() ? tr("at the server address given") : m_address.shown();
}

int PostgresStore::openOrCreate(QString &error)
{
    if (!m_address.error().isEmpty()) {
        error = m_address.error();
        return -1;
    }
    if (!database().isValid()) {
        error = tr("Qt's PostgreSQL driver is missing (Debian package libqt6sql6-psql)");
        return -1;
    }
    // Qt's driver quotes these itself, before the options.
    database().setHostName(m_address.host());
    database().setPort(m_address.port());
    database().setUserName(m_address.user());
    database().setDatabaseName(m_address.database());
    database().setConnectOptions(m_address.connectOptions());
    return openConnection(error);
}

int PostgresStore::schemaVersion(QString &error)
{
    QSqlQuery query(database());
    // A plain read of the catalog, not to_regclass(): that may answer from a
    // cache older than the write lock, missing a table another desk just made.
    if (!query.exec(QStringLiteral("SELECT COUNT(*) > 0 FROM pg_catalog.pg_tables WHERE "
                                   "schemaname = current_schema() AND "
                                   "tablename = 'orvandel_schema_version'"))
        || !query.next()) {
        error = queryErrorText(query.lastError());
        return -1;
    }
    if (!query.value(0).toBool())
        return 0;
    if (!query.exec(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM orvandel_schema_version"))
        || !query.next()) {
        error = queryErrorText(query.lastError());
        return -1;
    }
    return query.value(0).toInt();
}

bool PostgresStore::makeDurable(QString &error)
{
    // A commit is on the server's disk before it returns, whatever the
    // server's default for other programs.
    return exec(QStringLiteral("SET synchronous_commit TO on"), error);
}

bool PostgresStore::setSchemaVersion(int version, QString &error)
{
    if (!exec(QStringLiteral("CREATE TABLE IF NOT EXISTS orvandel_schema_version "
                             "(version INTEGER NOT NULL)"),
              error)
        || !exec(QStringLiteral("DELETE FROM orvandel_schema_version"), error))
        return false;
    QSqlQuery query(database());
    query.prepare(QStringLiteral("INSERT INTO orvandel_schema_version (version) VALUES (?)"));
    query.addBindValue(version);
    if (execPrepared(query))
        return true;
    error = queryErrorText(query.lastError());
    return false;
}

std::vector<QStringList> PostgresStore::schemaSteps() const
{
    return {{
        QStringLiteral("CREATE TABLE IF NOT EXISTS entries ("
                       " id BIGSERIAL PRIMARY KEY,"
                       " device TEXT NOT NULL,"
                       " first_sample_ms BIGINT NOT NULL,"
                       " interval_secs BIGINT NOT NULL,"
                       " sample_count BIGINT NOT NULL,"
                       " samples BYTEA NOT NULL,"
                       " downloaded_ms BIGINT NOT NULL,"
                       " last_downloaded_ms BIGINT NOT NULL,"
                       " program_version TEXT NOT NULL,"
                       " hash BYTEA NOT NULL)"),
        // Kept as given, as the local archive keeps them: the server's own
        // compression of a long log costs several times the rest of its save.
        QStringLiteral("ALTER TABLE entries ALTER COLUMN samples SET STORAGE EXTERNAL"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS entries_by_recording"
                       " ON entries (device, first_sample_ms, interval_secs, sample_count)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS entries_by_last_download"
                       " ON entries (last_downloaded_ms DESC, id DESC)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS downloads ("
                       " entry_id BIGINT NOT NULL REFERENCES entries (id),"
                       " downloaded_ms BIGINT NOT NULL,"
                       " program_version TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS downloads_by_entry ON downloads (entry_id)"),
    }, whoDownloadedStep(), {
        // Downloads kept here while the server could not be reached.
        QStringLiteral("CREATE TABLE IF NOT EXISTS outbox ("
                       " entry_id BIGINT NOT NULL REFERENCES entries (id),"
                       " downloaded_ms BIGINT NOT NULL,"
                       " program_version TEXT NOT NULL,"
                       " workstation TEXT NOT NULL,"
                       " user_name TEXT NOT NULL)"),
    }, {
        // Nothing: the server keeps long values apart from their rows, so
        // its listing reads no samples as it is.
    }, {
        // Which algorithm an entry's digest was made with; those kept before are BLAKE2b.
        QStringLiteral("ALTER TABLE entries ADD COLUMN digest TEXT NOT NULL DEFAULT 'blake2b-256'"),
    }, {
        // The outbox as a local archive has it, though nothing waits on a server.
        QStringLiteral("ALTER TABLE outbox ADD COLUMN server TEXT NOT NULL DEFAULT ''"),
    }, eventsStep(), {
        // Signatures: added only through the owner's orvandel_sign(), which
        // takes the digest, the printed name, the role and the time from the
        // server itself, never from the client.
        QStringLiteral("CREATE TABLE IF NOT EXISTS signatures ("
                       " id BIGSERIAL PRIMARY KEY,"
                       " entry_id BIGINT NOT NULL REFERENCES entries (id),"
                       " entry_digest BYTEA NOT NULL,"
                       " meaning TEXT NOT NULL CHECK (meaning IN ('reviewed', 'approved', 'assessed')),"
                       " cause TEXT,"
                       " action TEXT,"
                       " disposition TEXT CHECK (disposition IN"
                       " ('released', 'quarantined', 'discarded', 'not-affected')),"
                       " comment TEXT NOT NULL DEFAULT '',"
                       " role TEXT NOT NULL DEFAULT session_user,"
                       " printed_name TEXT NOT NULL,"
                       " signed_at TIMESTAMPTZ NOT NULL DEFAULT clock_timestamp(),"
                       " CHECK ((meaning = 'assessed') = (cause IS NOT NULL AND action IS NOT NULL"
                       " AND disposition IS NOT NULL)))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS signatures_by_entry ON signatures (entry_id)"),
    }, {
        // Named through the owner's orvandel_name_logger() alone.
        loggersTable(),
    }};
}

QStringList PostgresStore::eventsStep()
{
    // The time, the role, the sequence and the chain digest are the
    // server's, set by a trigger over whatever a client sends: no client
    // can claim another's name or time, or break the chain by a slip. The
    // digest's bytes are eventChainDigest()'s (eventchain.cpp): big-endian
    // numbers, texts as their UTF-8 length and bytes. The trigger takes the
    // writers' lock (held already by the program's writes), so events from
    // elsewhere line up too.
    return {
        QStringLiteral("CREATE TABLE events ("
                       " seq BIGINT PRIMARY KEY,"
                       " happened_at TIMESTAMPTZ NOT NULL DEFAULT clock_timestamp(),"
                       " account TEXT NOT NULL,"
                       " workstation TEXT NOT NULL,"
                       " role_name TEXT NOT NULL DEFAULT session_user,"
                       " kind TEXT NOT NULL,"
                       " entry_id BIGINT NOT NULL DEFAULT 0,"
                       " details TEXT NOT NULL,"
                       " chain BYTEA NOT NULL)"),
        QStringLiteral("CREATE OR REPLACE FUNCTION orvandel_event_text(value TEXT) RETURNS BYTEA"
                       " LANGUAGE sql IMMUTABLE STRICT AS $body$"
                       " SELECT int8send(octet_length(convert_to(value, 'UTF8'))::bigint)"
                       " || convert_to(value, 'UTF8') $body$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION orvandel_event_chain() RETURNS trigger"
                       " LANGUAGE plpgsql AS $body$"
                       " DECLARE last_seq BIGINT; previous BYTEA;"
                       " BEGIN"
                       " PERFORM pg_advisory_xact_lock(%1);"
                       " SELECT seq, chain INTO last_seq, previous FROM events"
                       " ORDER BY seq DESC LIMIT 1;"
                       " NEW.seq := COALESCE(last_seq, 0) + 1;"
                       " NEW.happened_at := clock_timestamp();"
                       " NEW.role_name := session_user;"
                       " NEW.chain := sha256(convert_to('orvandel-archive-event-1', 'UTF8')"
                       " || COALESCE(previous, decode(repeat('00', 32), 'hex'))"
                       " || int8send(NEW.seq)"
                       " || int8send((EXTRACT(EPOCH FROM NEW.happened_at) * 1000000)::bigint)"
                       " || orvandel_event_text(NEW.account)"
                       " || orvandel_event_text(NEW.workstation)"
                       " || orvandel_event_text(NEW.role_name)"
                       " || orvandel_event_text(NEW.kind)"
                       " || int8send(NEW.entry_id)"
                       " || orvandel_event_text(NEW.details));"
                       " RETURN NEW;"
                       " END $body$")
                .arg(kWriteLockKey),
        QStringLiteral("CREATE TRIGGER events_chained BEFORE INSERT ON events"
                       " FOR EACH ROW EXECUTE FUNCTION orvandel_event_chain()"),
        // The event that recorded each download; 0 for those kept before.
        QStringLiteral("ALTER TABLE downloads ADD COLUMN event_seq BIGINT NOT NULL DEFAULT 0"),
    };
}

bool PostgresStore::appendEvent(AuditEvent &event, QString &error)
{
    QSqlQuery insert(database());
    insert.prepare(QStringLiteral("INSERT INTO events (account, workstation, kind, entry_id, details)"
                                  " VALUES (?, ?, ?, ?, ?) RETURNING seq, %1, role_name, chain")
                           .arg(eventTimeExpression()));
    insert.addBindValue(event.account);
    insert.addBindValue(event.workstation);
    insert.addBindValue(event.kind);
    insert.addBindValue(event.entryId);
    insert.addBindValue(event.details);
    if (!execPrepared(insert) || !insert.next()) {
        error = queryErrorText(insert.lastError());
        return false;
    }
    event.sequence = insert.value(0).toLongLong();
    event.timeUsecsSinceEpoch = insert.value(1).toLongLong();
    event.role = insert.value(2).toString();
    event.chain = insert.value(3).toByteArray();
    return true;
}

QString PostgresStore::eventTimeExpression() const
{
    // Exact: the epoch as a numeric holds the server's microseconds.
    return QStringLiteral("(EXTRACT(EPOCH FROM happened_at) * 1000000)::bigint");
}

QString PostgresStore::lockTimeoutStatement()
{
    return QStringLiteral("SELECT set_config('lock_timeout', '%1', true) FROM pg_settings "
                          "WHERE name = 'lock_timeout' AND (setting::bigint = 0 OR "
                          "setting::bigint > %1)")
            .arg(kLockTimeoutMs);
}

bool PostgresStore::beginWrite(QString &error)
{
    if (!exec(QStringLiteral("BEGIN"), error))
        return false;
    // Held to the transaction's end: two first starts make the tables one
    // after the other, and two saves of one recording never both insert it.
    // Never waited for without end: a save that cannot have it in time fails,
    // and its download is kept as when the server is away. The timeout holds
    // for every lock of the transaction, so to its end. The numbers are the
    // program's own.
    if (!exec(lockTimeoutStatement(), error)) {
        rollback();
        return false;
    }
    QSqlQuery lock(database());
    if (lock.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriteLockKey)))
        return true;
    const QSqlError why = lock.lastError();
    error = why.nativeErrorCode() == QLatin1String(kLockNotAvailable)
            ? tr("another program held the archive's lock for longer than a save waits (%1)")
                      .arg(queryErrorText(why))
            : queryErrorText(why);
    rollback();
    return false;
}

bool PostgresStore::beginRead(QString &error)
{
    return exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), error);
}

qint64 PostgresStore::insertEntry(const ArchiveEntry &entry, const QByteArray &samples,
                                 QString &error)
{
    PGconn *connection = libpqConnection(database());
    if (!connection) {
        error = tr("Qt's PostgreSQL driver gives no libpq connection");
        return 0;
    }
    // A plan made for the values at hand folds them into itself and copies
    // them with it, several times over for a long log; a generic plan reads
    // them where they lie. Until the commit only.
    if (!exec(QStringLiteral("SET LOCAL plan_cache_mode = force_generic_plan"), error))
        return 0;
    const std::array<QByteArray, 12> values = {
        entry.deviceAddress.toUtf8(),
        QByteArray::number(entry.firstSampleMsecsSinceEpoch),
        QByteArray::number(entry.intervalSecs),
        QByteArray::number(entry.sampleCount),
        samples,
        QByteArray::number(entry.downloadedMsecsSinceEpoch),
        QByteArray::number(entry.lastDownloadedMsecsSinceEpoch),
        entry.programVersion.toUtf8(),
        entry.workstation.toUtf8(),
        entry.user.toUtf8(),
        entry.digest,
        entry.digestAlgorithm.toUtf8(),
    };
    const std::array<Oid, 12> types = {kTextOid,  kBigintOid, kBigintOid, kBigintOid,
                                       kByteaOid, kBigintOid, kBigintOid, kTextOid,
                                       kTextOid,  kTextOid,   kByteaOid,  kTextOid};
    std::array<const char *, 12> pointers{};
    std::array<int, 12> lengths{};
    std::array<int, 12> formats{};
    for (size_t i = 0; i < values.size(); ++i) {
        // constData() of an empty array is "", never null: an empty value,
        // not SQL's NULL.
        pointers[i] = values[i].constData();
        lengths[i] = int(values[i].size());
        formats[i] = types[i] == kByteaOid ? kBinaryFormat : kTextFormat;
    }
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(
            PQexecParams(connection,
                         "INSERT INTO entries (device, first_sample_ms, interval_secs, "
                         "sample_count, samples, downloaded_ms, last_downloaded_ms, "
                         "program_version, workstation, user_name, hash, digest) "
                         "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) RETURNING id",
                         int(values.size()), types.data(), pointers.data(), lengths.data(),
                         formats.data(), kTextFormat),
            &PQclear);
    if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1) {
        error = libpqErrorText(connection, result.get());
        return 0;
    }
    bool ok = false;
    const qint64 id = QByteArray(PQgetvalue(result.get(), 0, 0)).toLongLong(&ok);
    if (!ok || id == 0) {
        error = tr("the server gave no number for the new entry");
        return 0;
    }
    return id;
}

bool PostgresStore::readSamples(qint64 id, char *into, qint64 size, QString &error)
{
    PGconn *connection = libpqConnection(database());
    if (!connection) {
        error = tr("Qt's PostgreSQL driver gives no libpq connection");
        return false;
    }
    const QByteArray idText = QByteArray::number(id);
    const char *values[] = {idText.constData()};
    const Oid types[] = {kBigintOid};
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(
            PQexecParams(connection, "SELECT samples FROM entries WHERE id = $1", 1, types, values,
                         nullptr, nullptr, kBinaryFormat),
            &PQclear);
    if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        error = libpqErrorText(connection, result.get());
        return false;
    }
    if (PQntuples(result.get()) != 1) {
        error = tr("there are no samples for entry %1").arg(id);
        return false;
    }
    const qint64 length = PQgetlength(result.get(), 0, 0);
    if (length != size) {
        error = tr("the samples of entry %1 are %2 bytes, not %3").arg(id).arg(length).arg(size);
        return false;
    }
    if (size > 0)
        std::memcpy(into, PQgetvalue(result.get(), 0, 0), size_t(size));
    return true;
}

bool PostgresStore::call(const QString &function, const QVariantList &values, QString &error)
{
    QStringList placeholders;
    for (qsizetype i = 0; i < values.size(); ++i)
        placeholders.append(QStringLiteral("?"));
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT %1(%2)").arg(function, placeholders.join(QStringLiteral(", "))));
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (execPrepared(query))
        return true;
    error = queryErrorText(query.lastError());
    return false;
}

bool PostgresStore::setDigest(qint64 id, const QByteArray &digest, QString &error)
{
    return call(QStringLiteral("orvandel_set_digest"), {id, digest}, error);
}

bool PostgresStore::noteLastDownload(qint64 id, qint64 downloadedMsecsSinceEpoch, QString &error)
{
    return call(QStringLiteral("orvandel_note_download"), {id, downloadedMsecsSinceEpoch}, error);
}

bool PostgresStore::removeEntry(qint64 id, const QString &reason, QString &error)
{
    // An archive whose owner has not opened it with this version yet still
    // has the function that takes no reason: the event holds it all the same.
    QSqlQuery takesReason(database());
    if (!takesReason.exec(QStringLiteral(
                "SELECT to_regprocedure('orvandel_delete_entry(bigint, text)') IS NOT NULL"))
        || !takesReason.next()) {
        error = queryErrorText(takesReason.lastError());
        return false;
    }
    if (!takesReason.value(0).toBool())
        return call(QStringLiteral("orvandel_delete_entry"), {id}, error);
    return call(QStringLiteral("orvandel_delete_entry"), {id, reason}, error);
}

bool PostgresStore::setLoggerName(const LoggerName &logger, QString &error)
{
    return call(QStringLiteral("orvandel_name_logger"), {logger.address, logger.name, logger.location},
                error);
}

bool PostgresStore::readSignatures(std::optional<qint64> entryId, std::vector<Signature> &signatures,
                                   QString &error)
{
    signatures.clear();
    QSqlQuery query(database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
            "SELECT s.entry_id, s.meaning, s.cause, s.action, s.disposition, s.comment, s.role, "
            "s.printed_name, (extract(epoch FROM s.signed_at) * 1000)::bigint, s.entry_digest, "
            "s.entry_digest = e.hash FROM signatures s JOIN entries e ON e.id = s.entry_id "
            "WHERE ?::bigint IS NULL OR s.entry_id = ? ORDER BY s.id"));
    const QVariant wanted = entryId ? QVariant(*entryId) : QVariant(QMetaType::fromType<qint64>());
    query.addBindValue(wanted);
    query.addBindValue(wanted);
    if (!execPrepared(query)) {
        error = queryErrorText(query.lastError());
        return false;
    }
    while (query.next()) {
        Signature signature;
        signature.entryId = query.value(0).toLongLong();
        const std::optional<Meaning> meaning = meaningNamed(query.value(1).toString());
        if (!meaning) {
            error = tr("a signature of entry %1 has a meaning this version does not know: %2")
                            .arg(signature.entryId)
                            .arg(query.value(1).toString());
            return false;
        }
        signature.meaning = *meaning;
        if (!query.value(4).isNull()) {
            const std::optional<Disposition> disposition = dispositionNamed(query.value(4).toString());
            if (!disposition) {
                error = tr("a signature of entry %1 has a disposition this version does not know: %2")
                                .arg(signature.entryId)
                                .arg(query.value(4).toString());
                return false;
            }
            signature.assessment = Assessment{query.value(2).toString(), query.value(3).toString(),
                                              *disposition};
        }
        signature.comment = query.value(5).toString();
        signature.role = query.value(6).toString();
        signature.printedName = query.value(7).toString();
        signature.signedMsecsSinceEpoch = query.value(8).toLongLong();
        signature.signedDigest = query.value(9).toByteArray();
        signature.valid = query.value(10).toBool();
        signatures.push_back(std::move(signature));
    }
    return true;
}

bool PostgresStore::ownsTables(bool &owns, bool &groupExists, QString &error)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral(
            "SELECT COALESCE((SELECT pg_catalog.pg_get_userbyid(c.relowner) = current_user "
            "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = current_schema() AND c.relname = 'entries'), false), "
            "EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = ?)"));
    query.addBindValue(QLatin1String(kMemberRole));
    if (!execPrepared(query) || !query.next()) {
        error = queryErrorText(query.lastError());
        return false;
    }
    owns = query.value(0).toBool();
    groupExists = query.value(1).toBool();
    return true;
}

bool PostgresStore::protectionOwed(bool &owed, QString &error)
{
    owed = false;
    bool owns = false;
    bool groupExists = false;
    if (!ownsTables(owns, groupExists, error))
        return false;
    if (!owns)
        return true;
    // The grants are asked after only once the functions they name are there.
    QStringList checks{protectionFunctionsCurrentExpression()};
    if (groupExists)
        checks.append(memberGrantsHeldExpression());
    QSqlQuery query(database());
    for (const QString &check : checks) {
        if (!query.exec(QStringLiteral("SELECT ") + check) || !query.next()) {
            error = queryErrorText(query.lastError());
            return false;
        }
        if (!query.value(0).toBool()) {
            owed = true;
            return true;
        }
    }
    return true;
}

bool PostgresStore::protectRecords(QString &error)
{
    bool owns = false;
    bool groupExists = false;
    if (!ownsTables(owns, groupExists, error))
        return false;
    if (!owns)
        return true;
    QSqlQuery schema(database());
    if (!schema.exec(QStringLiteral("SELECT quote_ident(current_schema())")) || !schema.next()) {
        error = queryErrorText(schema.lastError());
        return false;
    }
    QStringList statements = protectionFunctionStatements(schema.value(0).toString());
    if (groupExists)
        statements += memberGrantStatements();
    for (const QString &statement : statements) {
        if (!exec(statement, error))
            return false;
    }
    return true;
}

} // namespace orvandel::archive
