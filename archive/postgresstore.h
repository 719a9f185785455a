#pragma once

#include "archive/serveraddress.h"
#include "archive/store.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>

namespace orvandel::archive {

// The archive on a PostgreSQL server, reached through Qt SQL's QPSQL driver
// from a URI postgresql://user@host:port/database (ServerAddress). The
// password comes from libpq alone (PGPASSWORD, ~/.pgpass), never from the
// URI: one carrying it is refused, so no password is kept in the settings or
// shown in a message. The schema's version lives in a table of its own;
// writers queue on one advisory lock, so no two of them ever judge "already
// kept" at once.
class PostgresStore final : public Store
{
    Q_DECLARE_TR_FUNCTIONS(PostgresStore)

public:
    // The key of the advisory lock every writer of the archive holds: "Orvandel".
    static constexpr qint64 kWriteLockKey = 0x4f7276616e64656c;

    // The server's code for a lock not had within lock_timeout.
    static constexpr char kLockNotAvailable[] = "55P03";

    explicit PostgresStore(const QString &uri);

    // Inside a transaction: its locks are waited for kLockTimeoutMs at most,
    // or for the server's own lock_timeout for this role or database when
    // that is shorter. Until the transaction's end.
    static QString lockTimeoutStatement();

    // Creates nothing: the database must be there, and the archive makes
    // its tables itself.
    int openOrCreate(QString &error) override;
    int schemaVersion(QString &error) override;
    bool makeDurable(QString &error) override;
    bool setSchemaVersion(int version, QString &error) override;
    std::vector<QStringList> schemaSteps() const override;

    // Waits for the lock for kLockTimeoutMs at most, or for the server's own
    // lock_timeout for this role or database when that is shorter.
    bool beginWrite(QString &error) override;
    // REPEATABLE READ: its first statement's snapshot serves all the others,
    // those sent through libpq on the same connection too. READ COMMITTED,
    // the server's default, would take one for each.
    bool beginRead(QString &error) override;
    // The samples and the digest go as binary parameters through libpq on
    // Qt SQL's own connection, so inside its transaction: Qt's driver would
    // send them as escaped text twice their size, built and parsed again.
    qint64 insertEntry(const ArchiveEntry &entry, const QByteArray &samples,
                       QString &error) override;
    // The samples read back in binary form the same way: Qt's driver would
    // have the server escape them as text and unescape them again.
    bool readSamples(qint64 id, char *into, qint64 size, QString &error) override;
    // Changes to kept rows go through the owner's functions
    // (serverprotection.h), which the group of the archive's users may call
    // and whose checks hold for the owner too.
    bool setDigest(qint64 id, const QByteArray &digest, QString &error) override;
    bool noteLastDownload(qint64 id, qint64 downloadedMsecsSinceEpoch, QString &error) override;
    bool removeEntry(qint64 id, const QString &reason, QString &error) override;
    bool setLoggerName(const LoggerName &logger, QString &error) override;
    // Owed where the connection's role owns the tables and a function is
    // missing, or the group exists and lacks a grant. Made only by that
    // role: another's functions would run with its rights. Without the
    // group, the functions are made and the owner alone may call them.
    bool readSignatures(std::optional<qint64> entryId, std::vector<Signature> &signatures,
                        QString &error) override;
    bool protectionOwed(bool &owed, QString &error) override;
    bool protectRecords(QString &error) override;

    // The server fills in the sequence, time, role and chain digest
    // (eventsStep()): the client sends what only it knows.
    bool appendEvent(AuditEvent &event, QString &error) override;
    QString eventTimeExpression() const override;

    QString location() const override;

private:
    // Calls one of the owner's functions with `values`.
    bool call(const QString &function, const QVariantList &values, QString &error);
    // Whether this connection's role owns the tables, and whether the
    // group of the archive's users exists.
    bool ownsTables(bool &owns, bool &groupExists, QString &error);

    // The step that adds the audit trail (from version 6 to 7).
    static QStringList eventsStep();

    ServerAddress m_address;
};

} // namespace orvandel::archive
