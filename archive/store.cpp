#include "store.h"

#include "postgresstore.h"
#include "sqlitestore.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cstring>

namespace orvandel::archive {

bool Store::checkpoint(QString &)
{
    return true;
}

bool Store::readSamples(qint64 id, char *into, qint64 size, QString &error)
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT samples FROM entries WHERE id = ?"));
    query.addBindValue(id);
    if (!query.exec() || !query.next()) {
        const QSqlError why = query.lastError();
        error = why.isValid() ? why.text() : tr("there are no samples for entry %1").arg(id);
        return false;
    }
    const QByteArray bytes = query.value(0).toByteArray();
    if (bytes.size() != size) {
        error = tr("the samples of entry %1 are %2 bytes, not %3").arg(id).arg(bytes.size()).arg(size);
        return false;
    }
    if (size > 0)
        std::memcpy(into, bytes.constData(), size_t(size));
    return true;
}

bool isServerLocation(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
            || location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::unique_ptr<Store> makeStore(const QString &location)
{
    if (isServerLocation(location))
        return std::make_unique<PostgresStore>(location);
    return std::make_unique<SqliteStore>(location);
}

} // namespace orvandel::archive
