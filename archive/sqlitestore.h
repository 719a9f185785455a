#pragma once

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>

namespace orvandel::archive {

// Everything the archive does differently because its database is an
// SQLite file: opening the connection, the durability settings, the schema's
// version number, the column types and how a writing transaction begins.
// A server's driver would bring a class of the same shape.
class SqliteStore final
{
    Q_DECLARE_TR_FUNCTIONS(SqliteStore)

public:
    // A connection of its own, named uniquely: Qt SQL's connections serve
    // the thread that made them.
    explicit SqliteStore(const QString &path);
    ~SqliteStore();
    SqliteStore(const SqliteStore &) = delete;
    SqliteStore &operator=(const SqliteStore &) = delete;

    // Opens the file (and its folder) when missing and gives the schema
    // version found, or -1 with `error` set. Writes nothing.
    int open(QString &error);
    // The durability settings; they change the file, so only once it is
    // known to be one this program may write.
    bool makeDurable(QString &error);
    bool setSchemaVersion(int version, QString &error);
    // The statements that make the tables of a new archive.
    static QStringList schemaStatements();

    // A transaction that takes the write lock at once, so two writers queue
    // (up to the busy timeout) rather than one failing on its upgrade.
    bool beginWrite(QString &error);
    bool commit(QString &error);
    void rollback();

    QSqlDatabase &database() { return m_database; }
    const QString &path() const { return m_path; }

private:
    bool exec(const QString &statement, QString &error);

    QString m_path;
    QString m_connectionName;
    QSqlDatabase m_database;
};

} // namespace orvandel::archive
