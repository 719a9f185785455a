#include "store.h"

#include "postgresstore.h"
#include "sqlitestore.h"

#include <QSqlError>
#include <QSqlQuery>

namespace orvandel::archive {

namespace {

QString queryErrorText(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

} // namespace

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
        error = queryErrorText(insert);
        return 0;
    }
    return insert.value(0).toLongLong();
}

Store::Lookup Store::readEntry(qint64 id, ArchiveEntry &entry, QByteArray &samples,
                               QString &error)
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
            "SELECT device, first_sample_ms, interval_secs, sample_count, downloaded_ms, "
            "last_downloaded_ms, program_version, workstation, user_name, hash, samples "
            "FROM entries WHERE id = ?"));
    query.addBindValue(id);
    if (!query.exec()) {
        error = queryErrorText(query);
        return Lookup::Failed;
    }
    if (!query.next())
        return Lookup::Missing;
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
    entry.hash = query.value(9).toByteArray();
    samples = query.value(10).toByteArray();
    return Lookup::Found;
}

std::unique_ptr<Store> makeStore(const QString &location)
{
    if (isServerLocation(location))
        return std::make_unique<PostgresStore>(location);
    return std::make_unique<SqliteStore>(location);
}

} // namespace orvandel::archive
