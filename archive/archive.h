#pragma once

#include "archive/archiveentry.h"
#include "log/temperaturelog.h"

#include <QCoreApplication>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvandel::archive {

class SqliteStore;

// The archive of downloads at one path: each completed download kept as one
// entry, written in one durable transaction, with a digest that shows any
// later damage. An object serves the thread that made it; other threads and
// other programs open the same path through objects of their own.
class Archive final
{
    Q_DECLARE_TR_FUNCTIONS(Archive)

public:
    // The version of the tables this program writes, kept in the file.
    static constexpr int kSchemaVersion = 1;

    struct Saved final
    {
        qint64 id = 0;
        // The same recording was kept before; only the new download was noted.
        bool alreadyKept = false;
        // Empty when kept.
        QString error;
    };

    struct Listing final
    {
        // Newest download first.
        std::vector<ArchiveEntry> entries;
        QString error;
    };

    struct Opened final
    {
        std::optional<log::TemperatureLog> log;
        ArchiveEntry entry;
        // The entry's digest does not match what is stored.
        bool damaged = false;
        QString error;
    };

    // Opens the archive at `path`, making it when missing. An archive made by
    // a newer program is left untouched; error() then says so.
    explicit Archive(const QString &path);
    ~Archive();
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    bool isOpen() const { return m_error.isEmpty(); }
    // Why the archive could not be opened, naming its path.
    const QString &error() const { return m_error; }
    QString path() const;

    Saved save(const log::TemperatureLog &log, const QString &programVersion,
               qint64 downloadedMsecsSinceEpoch);
    // Reads no samples.
    Listing list();
    Opened open(qint64 id);
    // Empty on success.
    QString remove(const std::vector<qint64> &ids);

private:
    QString failure(const QString &reason) const;

    std::unique_ptr<SqliteStore> m_store;
    QString m_error;
};

} // namespace orvandel::archive
