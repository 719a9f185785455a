#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <atomic>

namespace orvandel::testsupport {

// A connection of the test's own to an archive file, for looking beneath the
// archive's interface: damaging a row, reading a pragma.
class RawDatabase final
{
public:
    explicit RawDatabase(const QString &path)
        : m_name(QStringLiteral("raw-%1").arg(s_next.fetch_add(1)))
    {
        m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_database.setDatabaseName(path);
        m_database.open();
    }
    ~RawDatabase()
    {
        m_database.close();
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    // The first column of the first row, or an invalid value on failure.
    QVariant value(const QString &statement, const QVariantList &bound = {})
    {
        QSqlQuery query(m_database);
        query.prepare(statement);
        for (const QVariant &value : bound)
            query.addBindValue(value);
        if (!query.exec() || !query.next())
            return {};
        return query.value(0);
    }
    bool exec(const QString &statement, const QVariantList &bound = {})
    {
        QSqlQuery query(m_database);
        query.prepare(statement);
        for (const QVariant &value : bound)
            query.addBindValue(value);
        return query.exec();
    }

private:
    static inline std::atomic<int> s_next{0};
    QString m_name;
    QSqlDatabase m_database;
};

} // namespace orvandel::testsupport
