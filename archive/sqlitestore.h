#pragma once

#include "archive/store.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace orvandel::archive {

// The archive in an SQLite file: WAL and full sync for durability, the
// schema's version in PRAGMA user_version.
class SqliteStore final : public Store
{
    Q_DECLARE_TR_FUNCTIONS(SqliteStore)

public:
    explicit SqliteStore(const QString &path);

    // Makes the file, and the folder it is in, when missing.
    int openOrCreate(QString &error) override;
    int schemaVersion(QString &error) override;
    bool makeDurable(QString &error) override;
    bool setSchemaVersion(int version, QString &error) override;
    std::vector<QStringList> schemaSteps() const override;

    // BEGIN IMMEDIATE takes the write lock at once, so two writers queue (up
    // to the busy timeout) rather than one failing on its upgrade.
    bool beginWrite(QString &error) override;
    // PASSIVE: copies what no reader still needs and waits for nobody.
    bool checkpoint(QString &error) override;
    // Zeros in the samples' place, which SQLite keeps as a mere count in the
    // row's last column, then the bytes written straight into the row's
    // pages: bound as they are, SQLite would first build the whole row,
    // samples and all, in fresh memory.
    qint64 insertEntry(const ArchiveEntry &entry, const QByteArray &samples, QString &error) override;
    // Straight from the file into `into` through SQLite's blob reading: no
    // copy in SQLite's or Qt's memory on the way.
    bool readSamples(qint64 id, char *into, qint64 size, QString &error) override;
    // Piece by piece through one small buffer: no memory the size of a long
    // log, whose fresh pages would cost more than the reading.
    bool compareSamples(qint64 id, QByteArrayView samples, bool &same, QString &error) override;
    // An UPDATE would copy the samples' pages again: the digest's bytes are
    // written in place.
    bool setDigest(qint64 id, const QByteArray &digest, QString &error) override;
    // SQLite's page cache grown to hold the samples and what a save touches
    // besides; it is never shrunk, so a long log's pages are reused.
    void makeRoomFor(qint64 bytes) override;
    // The write's dirty pages into the WAL as frames of no commit yet.
    void writeAhead() override;
    bool hasMoved() override;
    // The file's device and inode, size and times of change: a copy over
    // the file changes its times, though the inode stays. Looked at without
    // opening it: closing another handle on it would drop SQLite's locks.
    void noteFileState() override;
    bool isFileAsNoted() override;
    // The file and the log beside it.
    qint64 storedBytesAtMost() override;
    // Through SQLite's own limit on a value's length, lifted by beginWrite.
    void limitReadsToStoredBytes() override;

    QString location() const override;

private:
    // The step that adds the audit trail (from version 6 to 7).
    static QStringList eventsStep();
    // As exec, retrying for up to the busy timeout what SQLite refuses as
    // busy without consulting its own timeout.
    bool execWhileBusy(const QString &statement, QString &error);

    struct FileState final
    {
        bool operator==(const FileState &) const = default;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNsecs = 0;
        qint64 changedNsecs = 0;
    };
    // None when the file cannot be looked at.
    std::optional<FileState> fileState() const;

    QString m_path;
    std::optional<FileState> m_noted;
    // SQLite's page cache, in KiB, as SQLite's own default.
    qint64 m_cacheKiB = 2000;
};

} // namespace orvandel::archive
