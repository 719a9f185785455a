#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QUrl>

#include <utility>
#include <vector>

namespace orvandel::archive {

// A server archive's address, postgresql://user@host:port/database?key=value,
// taken apart here rather than given to libpq whole, which would take from it
// any option it knows (a service file, a password, server settings). The
// host, port, database and user go to Qt's driver, which quotes them; of the
// options only a few that choose how to connect, never where or as whom, and
// each value quoted, so that no value can become an option of its own.
class ServerAddress final
{
    Q_DECLARE_TR_FUNCTIONS(ServerAddress)

public:
    explicit ServerAddress(const QString &uri);

    // Why the address cannot be used; empty when it can. It names a refused
    // option, never its value.
    const QString &error() const { return m_error; }

    const QString &host() const { return m_host; }
    // -1 when the address gives none: libpq's default.
    int port() const { return m_port; }
    const QString &database() const { return m_database; }
    const QString &user() const { return m_user; }
    // For QSqlDatabase::setConnectOptions: each option as key='value' with
    // libpq's quoting, joined by ';', with a connect_timeout when the address
    // gives none.
    QString connectOptions() const;
    // For a connection through libpq itself: host, port, dbname and user as
    // given, then the options as connectOptions() has them, each key with
    // its value.
    std::vector<std::pair<QByteArray, QByteArray>> libpqParameters() const;
    // The address as the user may see it: no password, no options.
    const QString &shown() const { return m_shown; }
    // Which archive the address reaches: host, port (5432 when not given)
    // and database, whoever connects and however. Empty for an address
    // that cannot be taken apart.
    QString archiveName() const;

private:
    void takeOptions(const QUrl &url);

    QString m_host;
    int m_port = -1;
    QString m_database;
    QString m_user;
    std::vector<std::pair<QString, QString>> m_options;
    QString m_shown;
    QString m_error;
};

} // namespace orvandel::archive
