#include "archive/postgresstore.h"
#include "archive/serveraddress.h"

#include <QSqlQuery>
#include <QUrl>

#include <gtest/gtest.h>

namespace orvandel::archive {
namespace {

struct AddressCase
{
    const char *name;
    const char *uri;
    // The options Qt's driver is given; null when the address is refused.
    const char *options;
    // For a refused address: what the error says.
    const char *says = nullptr;
    // Values the error must not show.
    std::vector<const char *> neverShown = {};
};

void PrintTo(const AddressCase &c, std::ostream *os)
{
    *os << c.uri;
}

// Every value of an address either arrives at libpq as one quoted value of
// an option it may carry, or the address is refused naming what it carries,
// never its value.
class ServerAddressTest : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(ServerAddressTest, PassesEachValueInertOrRefusesByName)
{
    const AddressCase &c = GetParam();
    const ServerAddress address(QString::fromUtf8(c.uri));
    if (c.options) {
        EXPECT_TRUE(address.error().isEmpty()) << address.error().toStdString();
        EXPECT_EQ(address.connectOptions().toStdString(), c.options);
        return;
    }
    EXPECT_TRUE(address.error().contains(QString::fromUtf8(c.says))) << address.error().toStdString();
    for (const char *value : c.neverShown)
        EXPECT_FALSE(address.error().contains(QString::fromUtf8(value))) << address.error().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
        Cases, ServerAddressTest,
        ::testing::Values(
                AddressCase{"NoOptions", "postgresql://lab@db.example:5433/labdb",
                            "connect_timeout='10'"},
                // Once the way round the refusal of a password and of other ports.
                AddressCase{"SpacesInAValue",
                            "postgresql://lab@localhost:1/labdb?application_name="
                            "a%20password=hunter2%20port=5433",
                            "application_name='a password=hunter2 port=5433';connect_timeout='10'"},
                AddressCase{"QuoteInAValue",
                            "postgresql://lab@db/labdb?application_name=it%27s%20port=1",
                            R"(application_name='it\'s port=1';connect_timeout='10')"},
                AddressCase{"BackslashBeforeAQuote",
                            "postgresql://lab@db/labdb?application_name=a%5C%27%20port=1",
                            R"(application_name='a\\\' port=1';connect_timeout='10')"},
                // Unescaped, it would take the closing quote into the value.
                AddressCase{"BackslashAtTheEnd",
                            "postgresql://lab@db/labdb?application_name=a%5C&sslmode=require",
                            R"(application_name='a\\';sslmode='require';connect_timeout='10')"},
                AddressCase{"EncodedEqualsAndSpace",
                            "postgresql://lab@db/labdb?sslmode=require%3D%20host%3Devil.example",
                            "sslmode='require= host=evil.example';connect_timeout='10'"},
                AddressCase{"EmptyValue", "postgresql://lab@db/labdb?application_name=",
                            "application_name='';connect_timeout='10'"},
                AddressCase{"OwnTimeoutAndCertificates",
                            "postgresql://lab@db/labdb?connect_timeout=3&sslmode=verify-full&"
                            "sslrootcert=/etc/lab%20ca.pem",
                            "connect_timeout='3';sslmode='verify-full';sslrootcert='/etc/lab ca.pem'"},
                AddressCase{"PasswordOption", "postgresql://lab@db/labdb?password=hunter2", nullptr,
                            "PGPASSWORD", {"hunter2"}},
                AddressCase{"PasswordBeforeTheHost", "postgresql://lab:hunter2@db/labdb", nullptr,
                            "PGPASSWORD", {"hunter2"}},
                AddressCase{"Service",
                            "postgresql://lab@db/labdb?service=evil%20host=elsewhere.example",
                            nullptr, "does not pass on: service", {"evil", "elsewhere"}},
                AddressCase{"HostAsOption", "postgresql://lab@db/labdb?host=elsewhere.example",
                            nullptr, "does not pass on: host", {"elsewhere"}},
                AddressCase{"PortAsOption", "postgresql://lab@db/labdb?sslmode=require&port=5433",
                            nullptr, "does not pass on: port", {"5433"}},
                AddressCase{"ServerSettings",
                            "postgresql://lab@db/labdb?options=-c%20search_path%3Dforged", nullptr,
                            "does not pass on: options", {"search_path", "forged"}},
                AddressCase{"PasswordFile", "postgresql://lab@db/labdb?passfile=/tmp/forged",
                            nullptr, "does not pass on: passfile", {"forged"}},
                AddressCase{"NameInOtherCase", "postgresql://lab@db/labdb?SSLMODE=disable", nullptr,
                            "does not pass on: SSLMODE", {"disable"}},
                // A name that holds its own value is not shown either.
                AddressCase{"EqualsEncodedInTheName",
                            "postgresql://lab@db/labdb?password%3Dhunter2", nullptr,
                            "not a plain word", {"hunter2"}},
                // Qt's driver would make it a space, inside the quotes or not.
                AddressCase{"Semicolon", "postgresql://lab@db/labdb?application_name=a%3Bport=1",
                            nullptr, "application_name a value with a semicolon", {"port=1"}},
                AddressCase{"NulInAValue",
                            "postgresql://lab@db/labdb?application_name=a%00port=1", nullptr,
                            "control character", {"port=1"}},
                AddressCase{"NulInTheUser", "postgresql://lab%00x@db/labdb", nullptr,
                            "control character"},
                AddressCase{"Twice", "postgresql://lab@db/labdb?sslmode=disable&sslmode=require",
                            nullptr, "sslmode twice", {"disable"}},
                AddressCase{"BareSpace", "postgresql://lab@db/labdb?application_name=a port=1",
                            nullptr, "not a server address", {"port=1"}},
                AddressCase{"Fragment", "postgresql://lab@db/labdb#port=1", nullptr,
                            "not a server address", {"port=1"}}),
        [](const auto &info) { return std::string(info.param.name); });

TEST(ServerAddressPartsTest, HostUserAndDatabaseAreTakenApartAndShownWithoutOptions)
{
    const ServerAddress address(
            QStringLiteral("postgresql://a%27b%20port=1@db.example:5433/lab%20db?sslmode=require"));
    ASSERT_TRUE(address.error().isEmpty()) << address.error().toStdString();
    EXPECT_EQ(address.host(), QStringLiteral("db.example"));
    EXPECT_EQ(address.port(), 5433);
    EXPECT_EQ(address.user(), QStringLiteral("a'b port=1"));
    EXPECT_EQ(address.database(), QStringLiteral("lab db"));
    EXPECT_FALSE(address.shown().contains(QStringLiteral("sslmode"))) << address.shown().toStdString();
    EXPECT_EQ(ServerAddress(QStringLiteral("postgresql://lab@db")).port(), -1);
}

// The archive a waiting download is meant for: the same whoever connects,
// however, and with or without the default port; another port or database
// is another archive.
TEST(ServerAddressPartsTest, ArchiveNameIsTheServerAndDatabaseAlone)
{
    const QString name = ServerAddress(QStringLiteral("postgresql://lab@DB.example/orvandel")).archiveName();
    EXPECT_EQ(name, QStringLiteral("postgresql://db.example:5432/orvandel"));
    EXPECT_EQ(ServerAddress(QStringLiteral("postgres://anna@db.example:5432/orvandel?sslmode=require"))
                      .archiveName(),
              name);
    EXPECT_NE(ServerAddress(QStringLiteral("postgresql://lab@db.example:5433/orvandel")).archiveName(), name);
    EXPECT_NE(ServerAddress(QStringLiteral("postgresql://lab@db.example/other")).archiveName(), name);
    EXPECT_TRUE(ServerAddress(QStringLiteral("postgresql://lab@db.example:port/x")).archiveName().isEmpty());
}

// On a real server: values that would have been options of their own reach
// the server as the one value they are, on the server and database the
// address names.
TEST(ServerAddressServerTest, HostileValuesArriveLiterallyAtTheStatedServer)
{
    const QString server = qEnvironmentVariable("ORVANDEL_TEST_SERVER");
    if (server.isEmpty())
        GTEST_SKIP() << "no test server: run through withserver.sh";
    const QUrl url(server);
    for (const QString &name : {QStringLiteral("a port=1"), QStringLiteral("it's port=1 host=x"),
                                QStringLiteral("a\\' port=1"), QStringLiteral("ends in \\")}) {
        SCOPED_TRACE(name.toStdString());
        PostgresStore store(server + QStringLiteral("?application_name=")
                            + QString::fromLatin1(QUrl::toPercentEncoding(name)));
        QString error;
        ASSERT_GE(store.openOrCreate(error), 0) << error.toStdString();
        QSqlQuery query(store.database());
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT current_setting('application_name'), "
                                              "current_setting('port'), current_database()"))
                    && query.next());
        EXPECT_EQ(query.value(0).toString(), name);
        EXPECT_EQ(query.value(1).toInt(), url.port());
        EXPECT_EQ(query.value(2).toString(), url.path().mid(1));
    }
    // Qt's driver quotes the database's name as the options are: libpq is
    // asked for this database, not for "no" on port 1.
    QUrl elsewhere = url;
    elsewhere.setPath(QStringLiteral("/no port=1"));
    PostgresStore store(elsewhere.toString(QUrl::FullyEncoded));
    QString error;
    EXPECT_LT(store.openOrCreate(error), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("\"no port=1\" does not exist"))) << error.toStdString();
}

} // namespace
} // namespace orvandel::archive
