#include "store.h"

#include "postgresstore.h"
#include "sqlitestore.h"

#include <QSqlError>
#include <QSqlQuery>

namespace orvandel::archive {

bool isServerLocation(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
            || location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

qint64 Store::insertEntry(const ArchiveEntry &entry, const QByteArray &samples, QString &error)
{
    QSqlQuery insert(database());
    insert.prepare(QStringLiteral(
            "INSERT INTO entries (device, first_sample_ms, interval_secs, sample_count, "
            "samples, downloaded_ms, last_downloaded_ms, program_version, workstation, "
            "user_name, hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"));
    insert.addBindValue(entry.deviceAddress);
    insert.addBindValue(entry.firstSampleMsecsSinceEpoch);
    insert.addBindValue(entry.intervalSecs);
    insert.addBindValue(entry.sampleCount);
    insert.addBindValue(samples);
    insert.addBindValue(entry.downloadedMsecsSinceEpoch);
    insert.addBindValue(entry.lastDownloadedMsecsSinceEpoch);
    insert.addBindValue(entry.programVersion);
    insert.addBindValue(entry.workstation);
    insert.addBindValue(entry.user);
    insert.addBindValue(entry.hash);
    // RETURNING: the one way to learn the new id that every store shares.
    if (!insert.exec() || !insert.next()) {
        const QSqlError failed = insert.lastError();
        error = failed.databaseText().isEmpty() ? failed.text() : failed.databaseText();
        return 0;
    }
    return insert.value(0).toLongLong();
}

std::unique_ptr<Store> makeStore(const QString &location)
{
    if (isServerLocation(location))
        return std::make_unique<PostgresStore>(location);
    return std::make_unique<SqliteStore>(location);
}

} // namespace orvandel::archive
