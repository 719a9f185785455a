#pragma once

#include "archive/archiveentry.h"
#include "archive/auditevent.h"
#include "archive/loggername.h"
#include "archive/signature.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace orvandel::archive {

// How long a save waits for another program's save to end before it fails,
// on every kind of archive.
constexpr int kLockTimeoutMs = 30000;

// The archive's connection to one kind of database. What every kind shares
// (the connection itself, plain statements, ending a transaction, reading
// and writing an entry through Qt SQL) lives here once; a store adds what
// its kind does differently: opening, the durability settings, where the
// schema's version lives, the column types, how a writing transaction
// begins, and a faster way to the samples where it has one. The archive's
// own statements are written so that every store runs them alike.
class Store
{
    Q_DECLARE_TR_FUNCTIONS(Store)

public:
    virtual ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Connects and gives the schema version found, or -1 with `error` set.
    // A local store makes its file and the file's folder when missing; a
    // server's database must be there already. Writes nothing else.
    virtual int openOrCreate(QString &error) = 0;
    // The version as seen inside a write, where no other program can change it.
    virtual int schemaVersion(QString &error) = 0;
    // Settings that change the database, so only once it is known to be one
    // this program may write.
    virtual bool makeDurable(QString &error) = 0;
    virtual bool setSchemaVersion(int version, QString &error) = 0;
    // The statements that take the tables from version k to k + 1, for each k
    // from 0: a new archive runs them all, an older one those it lacks.
    virtual std::vector<QStringList> schemaSteps() const = 0;

    // A transaction that holds the archive's write lock from its start, so
    // writers queue rather than one of them failing part way.
    virtual bool beginWrite(QString &error) = 0;
    bool commit(QString &error);
    void rollback();
    // A transaction whose reads all see the archive as it was at its first
    // one, whatever other programs write meanwhile; ended by endRead().
    virtual bool beginRead(QString &error);
    virtual void endRead();

    // Copies what committed writes left in a log beside the database into
    // the database itself. A commit is durable without it; a store that
    // keeps no such log has nothing to do.
    virtual bool checkpoint(QString &error);
    // Reads the `size` bytes of entry `id`'s samples into `into`, within the
    // caller's read transaction. Through SQL here, which copies them on the
    // way; a store with a direct way to the bytes takes it.
    virtual bool readSamples(qint64 id, char *into, qint64 size, QString &error);
    // Sets `same` to whether entry `id`'s samples are the bytes `samples`,
    // within the caller's transaction. Read whole here; a store that can
    // read them piece by piece compares them so.
    virtual bool compareSamples(qint64 id, QByteArrayView samples, bool &same, QString &error);
    // Adds a new entry and its samples inside the write: its id, or 0 with
    // `error` set. All stores take the same statement through Qt SQL; one
    // whose driver sends a long byte array slowly may send it its own way.
    virtual qint64 insertEntry(const ArchiveEntry &entry, const QByteArray &samples,
                               QString &error);
    // Appends `event` (its account, workstation, kind, entry and details) as
    // the archive's next event inside the write, and fills in the rest as
    // kept: its sequence, time, role and chain digest. Here this computer's
    // clock and the program work them out, the writer's lock keeping the
    // events in line; a server fills them in itself. False with `error` set.
    virtual bool appendEvent(AuditEvent &event, QString &error);
    // The SQL expression for an event's time, in microseconds since 1970, UTC.
    virtual QString eventTimeExpression() const;
    // Writes the digest of entry `id` inside the write, in place of the
    // placeholder of the same length it was inserted with. Through SQL here;
    // a store that would rewrite the whole row for it writes the bytes alone.
    virtual bool setDigest(qint64 id, const QByteArray &digest, QString &error);
    // Moves entry `id`'s last download on to `downloadedMsecsSinceEpoch`
    // when that is later, inside the write, once that download is noted.
    virtual bool noteLastDownload(qint64 id, qint64 downloadedMsecsSinceEpoch, QString &error);
    // Deletes entry `id` and all that is noted of it, inside the write;
    // nothing when there is none. `reason` is the one its "entry deleted"
    // event, appended before in the same write, gives.
    virtual bool removeEntry(qint64 id, const QString &reason, QString &error);
    // Gives the logger at `logger.address` its name and location, inside
    // the write, in place of any it had.
    virtual bool setLoggerName(const LoggerName &logger, QString &error);
    // The signatures of entry `entryId`, or of every entry, oldest first,
    // each `valid` when the entry's digest is the signed one. None for a
    // store that keeps none.
    virtual bool readSignatures(std::optional<qint64> entryId, std::vector<Signature> &signatures,
                                QString &error);
    // Sets `owed` to whether this connection should make or renew what
    // protects the archive's rows from the people who use it (a server's
    // roles and privileges): never for a store without roles.
    virtual bool protectionOwed(bool &owed, QString &error);
    // Makes it, inside the write, where this connection may; nothing for a
    // store without roles.
    virtual bool protectRecords(QString &error);
    // Lets the next writes hold `bytes` of samples in memory until their
    // commit, so each of their pages is written once; the memory stays for
    // the writes after. Nothing to do for a store without a page cache of
    // its own.
    virtual void makeRoomFor(qint64 bytes);
    // Inside the write: what it changed so far is written out ahead of the
    // commit, though not yet as committed, so that the commit has only its
    // sync and the last pages left. Nothing to do for a store without a
    // page cache of its own; a failure is met again by the commit.
    virtual void writeAhead();
    // Whether the database's file was moved or deleted since it was opened:
    // a connection kept open would go on writing where the user no longer
    // looks. Never for a store without a file of its own.
    virtual bool hasMoved();
    // Notes the database's file as this connection leaves it, after it
    // opened it and after each copy of its own writes into it.
    virtual void noteFileState();
    // Whether the file is the one noted and as noted: not moved, replaced
    // or written into by another (a backup copied over it keeps the file
    // but not what this connection holds of it). Always for a store
    // without a file of its own.
    virtual bool isFileAsNoted();

    // The most bytes the database's files can hold for one value: no length
    // a row claims beyond it is true. The largest size where the store
    // cannot tell.
    virtual qint64 storedBytesAtMost();
    // Until the next write, refuses to read any value longer than
    // storedBytesAtMost(), so a forged length makes an error rather than an
    // allocation that size. Nothing to do for a store that sends what it has.
    virtual void limitReadsToStoredBytes();

    QSqlDatabase &database() { return m_database; }
    // The location as the user may see it: never a password.
    virtual QString location() const = 0;

protected:
    // A connection of its own through Qt SQL's `driver`, named uniquely
    // after `connectionPrefix`: Qt SQL's connections serve the thread that
    // made them.
    Store(const QString &driver, const QString &connectionPrefix);

    // Opens the connection as set up and reads the schema's version; closed
    // again, with -1 and `error` set, when either fails.
    int openConnection(QString &error);
    // A statement with no bound values: the store's own text, never outside input.
    bool exec(const QString &statement, QString &error);
    // The schema step that notes who downloaded (from version 1 to 2), the
    // same on every store.
    static QStringList whoDownloadedStep();
    // The table of loggers' names (from version 8 to 9), the same on every store.
    static QString loggersTable();
    // The insert every store shares, with the samples given by the SQL
    // expression `samplesValue` (one bound value, `bound`): the store's own
    // text, never outside input.
    qint64 insertRow(const ArchiveEntry &entry, const QString &samplesValue, const QVariant &bound,
                     QString &error);

private:
    QString m_connectionName;
    QSqlDatabase m_database;
};

// The store for a location: a PostgreSQL URI ("postgresql://...") or a path
// to a local SQLite file.
std::unique_ptr<Store> makeStore(const QString &location);

// What the database said of a failed statement or connection, in one line
// of its own words where it gave any.
QString queryErrorText(const QSqlError &error);

// Runs the statement prepared on `query`. Qt's drivers prepare at once; one
// they could not prepare (a lock not had in time, a table gone) would be run
// all the same, and what the database says to that hides why. The query's
// error is then that of the preparation.
bool execPrepared(QSqlQuery &query);

// Whether the location names a database server rather than a local file.
bool isServerLocation(const QString &location);

} // namespace orvandel::archive
