#pragma once

#include "archive/archiveentry.h"
#include "archive/auditevent.h"
#include "archive/downloader.h"
#include "archive/loggername.h"
#include "archive/signature.h"
#include "log/temperaturelog.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvandel::archive {

class Store;

// The archive of downloads at one location (a local file or a database
// server): each completed download kept as one entry, written in one durable
// transaction, with a digest that shows any later damage, and every act on
// the archive an event of its audit trail, chained to the one before. An
// object serves the thread that made it; other threads and other programs open the same
// location through objects of their own.
class Archive final
{
    Q_DECLARE_TR_FUNCTIONS(Archive)

public:
    // The version of the tables this program writes, kept in the database.
    static constexpr int kSchemaVersion = 9;

    struct Saved final
    {
        qint64 id = 0;
        // The same recording was kept before; only the new download was noted.
        bool alreadyKept = false;
        // Kept in the shared archive on a server.
        bool shared = false;
        // The server could not take it: kept in the local archive instead,
        // waiting to be sent; `error` says why the server did not.
        bool waitingToSend = false;
        // Entries of the same recording whose digest does not match: none of
        // them counts as this download kept before.
        std::vector<qint64> damagedIds;
        // Empty when kept.
        QString error;
    };

    struct Listing final
    {
        // Newest download first.
        std::vector<ArchiveEntry> entries;
        QString error;
    };

    // A download kept locally while the server could not be reached.
    struct Waiting final
    {
        qint64 entryId = 0;
        qint64 downloadedMsecsSinceEpoch = 0;
        QString programVersion;
        Downloader downloader;
        // The server archive it was meant for (ServerAddress::archiveName());
        // empty when kept by a version that did not note it.
        QString server;
    };

    struct Opened final
    {
        std::optional<log::TemperatureLog> log;
        ArchiveEntry entry;
        // The entry's digest does not match what is stored.
        bool damaged = false;
        QString error;
    };

    struct Events final
    {
        // Oldest first.
        std::vector<AuditEvent> events;
        QString error;
    };

    // What --verify finds: every entry's digest and the audit trail's chain
    // checked.
    struct Verification final
    {
        qint64 entries = 0;
        qint64 events = 0;
        qint64 signatures = 0;
        // The first thing that fails, or why the archive could not be read;
        // empty when the archive is intact.
        QString failure;
    };

    struct Signatures final
    {
        // Oldest first.
        std::vector<Signature> signatures;
        QString error;
    };

    struct Loggers final
    {
        // By address.
        std::vector<LoggerName> loggers;
        QString error;
    };

    // Whether an archive of an older format is copied into the new one on
    // opening: a copy takes as long as the archive is large, so a thread
    // that must not wait leaves it to one that may.
    enum class Upgrade { WhenOlder, Never };

    // Opens the archive at `location` (a path, or a postgresql:// URI), making
    // its tables when missing (and for a path, the file and its folder) and
    // bringing older ones up to date. An archive
    // made by a newer program is left untouched; error() then says so. With
    // Upgrade::Never, an older one is left as it is too.
    explicit Archive(const QString &location,
                     Downloader downloader = Downloader::current(),
                     Upgrade upgrade = Upgrade::WhenOlder);
    ~Archive();
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    bool isOpen() const { return m_error.isEmpty(); }
    // Why the archive could not be opened, naming its location.
    const QString &error() const { return m_error; }
    // The location as shown to the user: a server's address without password.
    QString path() const;
    // What is said of an entry whose digest does not match what is stored.
    static QString damagedText(qint64 id);

    // Before every save the archive is looked at again: a file moved,
    // replaced or written into by another program since is opened anew,
    // and an archive made newer meanwhile is refused, left as it is.
    Saved save(const log::TemperatureLog &log, const QString &programVersion,
               qint64 downloadedMsecsSinceEpoch);
    // Saves, and notes in the same transaction that the download waits to be
    // sent to the server archive `server` (ServerAddress::archiveName()).
    Saved saveToSend(const log::TemperatureLog &log, const QString &programVersion,
                     qint64 downloadedMsecsSinceEpoch, const QString &server);
    // Saves a download that waited elsewhere, as made by whoever made it. A
    // download already recorded here is left as it is: sending twice is sending once.
    Saved saveSent(const Waiting &waiting, const log::TemperatureLog &log);
    // The downloads waiting to be sent, oldest first.
    std::vector<Waiting> waiting(QString &error);
    // Empty on success.
    QString markSent(const Waiting &waiting);
    // Records an act on the archive in its audit trail, in a write of its
    // own, as done by this object's downloader. Empty on success.
    QString record(const QString &kind, qint64 entryId, const QJsonObject &details);
    // The audit trail, oldest first.
    Events events();
    // Checks every entry against its digest and every event against the
    // chain, in one snapshot.
    Verification verify();
    // What is said of an event the chain shows was tampered with.
    static QString brokenEventText(qint64 sequence);
    static QString changedAfterSigningText(qint64 entryId, const QString &role);
    // What read() says of an entry that is not there.
    static QString noEntryText(qint64 entryId);
    // Reads no samples.
    Listing list();
    // Entry `id` with its samples, their digest checked: the log, or why not.
    Opened read(qint64 id);
    // Entry `id`'s signatures, each valid only while the entry's digest is
    // the signed one and its samples still match that digest.
    Signatures signatures(qint64 id);
    // Every entry's signatures, their validity judged by the digests alone:
    // no samples are read.
    Signatures allSignatures();
    // Gives the logger at `address` its name and `location` (its location
    // as it was when none is given), and records the change with the name
    // and location before it, in one write. Empty on success; an address
    // that is no logger's is refused, named.
    QString nameLogger(const QString &address, const QString &name,
                       const std::optional<QString> &location = std::nullopt);
    // The logger at `address` as named: only the address while it has no name.
    LoggerName logger(const QString &address, QString &error);
    // Every named logger.
    Loggers loggers();
    // Empty on success. A signed entry is never deleted. `reason`, which
    // must say something, goes into each entry's "entry deleted" event.
    QString remove(const std::vector<qint64> &ids, const QString &reason);
    // Copies the entries saved through this object from the archive's log
    // into its main file. A save is durable without this and leaves it for
    // later, so that whoever waits for the save need not wait for it too:
    // call it once the save's outcome has been told. The next save, or the
    // end of this object, does it otherwise. Empty on success.
    QString checkpoint();
    // For an archive kept open for many saves: a save holds its samples in
    // memory until its commit, so it writes them once, and that memory
    // serves the saves after. An archive opened for one save does without:
    // fresh memory for a long log costs more than writing its pages twice.
    void keepForManySaves() { m_keptForManySaves = true; }

private:
    void openStore();
    void reopen();
    QString failure(const QString &reason) const;
    QString newerVersion(int version) const;
    QString upgrade();
    QString protect();
    void readEntry(qint64 id, Opened &opened);
    // The logger at `address` as named inside the caller's transaction;
    // false with `error` set.
    bool readLogger(const QString &address, LoggerName &logger, QString &error);
    // Begins a write on the archive as this program writes it; the reason
    // it cannot, otherwise.
    QString beginCurrentWrite();
    bool isIntact(qint64 id, QByteArrayView samples, bool &intact, QString &error);
    // Whether a download came from a device here or was sent from another
    // archive's outbox: its event says which.
    enum class Arrival { Downloaded, Sent };
    Saved saveEntry(const log::TemperatureLog &log, const QString &programVersion,
                    qint64 downloadedMsecsSinceEpoch, const Downloader &downloader,
                    const std::optional<QString> &sendTo, Arrival arrival = Arrival::Downloaded);
    // Appends an event inside the caller's write: its sequence, or 0 with
    // `error` set.
    qint64 appendEvent(const QString &kind, qint64 entryId, const QJsonObject &details,
                       QString &error);
    void verifyEntries(Verification &verification);
    void verifyEvents(Verification &verification);
    // Each signature still covers its entry as it is now.
    void verifySignatures(Verification &verification);

    QString m_location;
    Upgrade m_upgrade;
    std::unique_ptr<Store> m_store;
    Downloader m_downloader;
    QString m_error;
    bool m_checkpointOwed = false;
    bool m_keptForManySaves = false;
};

} // namespace orvandel::archive
