#include "store.h"

#include "postgresstore.h"
#include "sqlitestore.h"

namespace orvandel::archive {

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
