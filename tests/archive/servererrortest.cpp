#include "archive/archive.h"
#include "tests/support/scopedenvironment.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace orvandel::archive {
namespace {

struct ServerErrorCase
{
    const char *name;
    // %1 is the test server's host:port, when the case needs a server.
    const char *location;
    // What the message names besides the server.
    const char *says;
    bool needsServer = false;
    // A password libpq is given, wrong.
    const char *password = nullptr;
};

// Every way of not reaching the server is said plainly, naming the server,
// and no password ever appears in what the user sees.
class ServerErrorTest : public ::testing::TestWithParam<ServerErrorCase>
{
};

TEST_P(ServerErrorTest, SaysWhatFailedNamingTheServerNeverThePassword)
{
    const ServerErrorCase &c = GetParam();
    QString location = QString::fromUtf8(c.location);
    if (c.needsServer) {
        const QUrl server(qEnvironmentVariable("ORVANDEL_TEST_SERVER"));
        if (server.isEmpty())
            GTEST_SKIP() << "no test server: run through withserver.sh";
        location = location.arg(server.host() + QLatin1Char(':') + QString::number(server.port()));
    }
    testsupport::ScopedEnvironment password("PGPASSWORD",
                                            c.password ? QByteArray(c.password) : qgetenv("PGPASSWORD"));
    Archive archive(location);
    ASSERT_FALSE(archive.isOpen());
    const QString error = archive.error();
    // An address not understood is named as such, never repeated.
    QString shown = QUrl(location).toString(QUrl::RemovePassword | QUrl::RemoveQuery);
    if (shown.isEmpty())
        shown = QStringLiteral("at the server address given");
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot use the archive %1: ").arg(shown))) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.says), Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("s3cret"))) << error.toStdString();
    EXPECT_FALSE(archive.save(log::TemperatureLog(1, 60, {1.0}), QStringLiteral("1.0"), 1)
                         .error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
        Cases, ServerErrorTest,
        ::testing::Values(
                ServerErrorCase{"NotAPort", "postgresql://anna@db.example:port/archive",
                                "not a server address"},
                ServerErrorCase{"NotAnAddressWithItsPassword", "postgresql://anna:s3cret@db example/archive",
                                "not a server address"},
                ServerErrorCase{"PasswordInTheAddress",
                                "postgresql://anna:s3cret@db.example:5432/archive", "PGPASSWORD"},
                ServerErrorCase{"PasswordAsParameter",
                                "postgresql://anna@db.example:5432/archive?password=s3cret",
                                "PGPASSWORD"},
                ServerErrorCase{"UnknownHost",
                                "postgresql://anna@no-such-host.invalid:5432/archive",
                                "no-such-host.invalid"},
                ServerErrorCase{"RefusedPassword", "postgresql://postgres@%1/postgres",
                                "password authentication failed", true, "s3cret"},
                ServerErrorCase{"UnknownDatabase", "postgresql://postgres@%1/no_such_archive",
                                "no_such_archive", true}),
        [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orvandel::archive
