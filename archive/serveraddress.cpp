#include "serveraddress.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <array>

namespace orvandel::archive {

namespace {

// Long enough for a slow network, short enough that an unknown or silent
// server is said soon; a connect_timeout in the address wins.
constexpr int kConnectTimeoutSecs = 10;
constexpr int kDefaultPort = 5432;

// The options an address may carry: how to connect, never where (the address
// names the one host, port and database), as whom (its user; the password
// comes from libpq's own files), what the server does once connected
// ("options" would set its search_path to other tables) or where to read
// more options ("service", "passfile").
constexpr std::array kPassedOn = {
    // A slow network, or a server to be said away sooner.
    "connect_timeout",
    // How the desk shows among the server's connections.
    "application_name",
    // Encryption, and which certificates to trust and to show.
    "sslmode", "sslrootcert", "sslcert", "sslkey", "sslcrl",
    // A connection across a firewall that drops quiet ones.
    "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
};

bool isPassedOn(const QString &key)
{
    return std::any_of(kPassedOn.begin(), kPassedOn.end(),
                       [&](const char *known) { return key == QLatin1String(known); });
}

// A name of libpq's kind: shown in a message as it is, where anything else
// might be a value typed in the wrong place.
bool isPlainName(const QString &key)
{
    return !key.isEmpty() && std::all_of(key.begin(), key.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                || c == u'_';
    });
}

bool hasControlCharacter(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// libpq's rule for a value in a connection string: in single quotes, with
// a backslash before each backslash and each single quote.
QString quoted(QString value)
{
    value.replace(u'\\', QLatin1String("\\\\"));
    value.replace(u'\'', QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

QString passwordRefused()
{
    return ServerAddress::tr("the address carries a password; give it through PGPASSWORD or a "
                             ".pgpass file instead");
}

} // namespace

ServerAddress::ServerAddress(const QString &uri)
{
    const QUrl url(uri, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.hasFragment()
        || (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres"))) {
        m_error = tr("this is not a server address of the form "
                     "postgresql://user@host:port/database");
        return;
    }
    m_shown = url.toString(QUrl::RemovePassword | QUrl::RemoveQuery);
    m_host = url.host();
    m_port = url.port() > 0 ? url.port() : -1;
    m_user = url.userName();
    m_database = url.path().mid(1);
    if (!url.password().isEmpty()) {
        m_error = passwordRefused();
        return;
    }
    if (hasControlCharacter(m_user) || hasControlCharacter(m_database)) {
        m_error = tr("the address holds a control character in its user or database name");
        return;
    }
    takeOptions(url);
}

void ServerAddress::takeOptions(const QUrl &url)
{
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("password")) {
            m_error = passwordRefused();
            return;
        }
        if (!isPassedOn(key)) {
            m_error = isPlainName(key)
                    ? tr("the address carries an option this program does not pass on: %1").arg(key)
                    : tr("the address carries an option this program does not pass on, its name "
                         "not a plain word");
            return;
        }
        const bool twice = std::any_of(m_options.begin(), m_options.end(),
                                       [&name = key](const auto &option) { return option.first == name; });
        if (twice) {
            m_error = tr("the address gives the option %1 twice").arg(key);
            return;
        }
        // Qt's driver turns every semicolon of the options into a space,
        // inside quotes too: the value would not arrive as written.
        if (value.contains(u';')) {
            m_error = tr("the address gives the option %1 a value with a semicolon, which Qt's "
                         "PostgreSQL driver cannot pass on")
                              .arg(key);
            return;
        }
        if (hasControlCharacter(value)) {
            m_error = tr("the address gives the option %1 a value with a control character").arg(key);
            return;
        }
        m_options.emplace_back(key, value);
    }
}

QString ServerAddress::connectOptions() const
{
    QStringList options;
    bool timeoutGiven = false;
    for (const auto &[key, value] : m_options) {
        timeoutGiven = timeoutGiven || key == QLatin1String("connect_timeout");
        options << key + QLatin1Char('=') + quoted(value);
    }
    if (!timeoutGiven)
        options << QStringLiteral("connect_timeout=%1").arg(quoted(QString::number(kConnectTimeoutSecs)));
    return options.join(QLatin1Char(';'));
}

std::vector<std::pair<QByteArray, QByteArray>> ServerAddress::libpqParameters() const
{
    std::vector<std::pair<QByteArray, QByteArray>> parameters;
    const auto add = [&](const char *key, const QString &value) {
        if (!value.isEmpty())
            parameters.emplace_back(key, value.toUtf8());
    };
    add("host", m_host);
    if (m_port > 0)
        add("port", QString::number(m_port));
    add("dbname", m_database);
    add("user", m_user);
    bool timeoutGiven = false;
    for (const auto &[key, value] : m_options) {
        timeoutGiven = timeoutGiven || key == QLatin1String("connect_timeout");
        parameters.emplace_back(key.toUtf8(), value.toUtf8());
    }
    if (!timeoutGiven)
        add("connect_timeout", QString::number(kConnectTimeoutSecs));
    return parameters;
}

QString ServerAddress::archiveName() const
{
    if (m_shown.isEmpty())
        return {};
    QUrl name;
    name.setScheme(QStringLiteral("postgresql"));
    name.setHost(m_host);
    name.setPort(m_port > 0 ? m_port : kDefaultPort);
    name.setPath(QLatin1Char('/') + m_database);
    return name.toString();
}

} // namespace orvandel::archive
