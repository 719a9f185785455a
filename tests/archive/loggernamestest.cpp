#include "archive/archive.h"
#include "rawdatabase.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvandel::archive {
namespace {

using testsupport::RawDatabase;

enum class Backend { Local, Server };

const QString kFridge = QStringLiteral("1B00000B0D500021");
const QString kFreezer = QStringLiteral("1B00000B0D500022");
const Downloader kFrontDesk{QStringLiteral("front-desk"), QStringLiteral("anna")};
const Downloader kColdRoom{QStringLiteral("cold-room"), QStringLiteral("bernd")};

log::TemperatureLog recording(const QString &address, qint64 first = 1'760'000'000)
{
    return log::TemperatureLog(first, 600, {4.5, 5.0, 5.5}, address);
}

// Loggers' names on an SQLite file and on the server ORVANDEL_TEST_SERVER
// names (withserver.sh starts a throwaway one; without it the server's
// cases are skipped).
class LoggerNamesTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::Local) {
            m_location = m_dir.filePath(QStringLiteral("archive.sqlite"));
            return;
        }
        m_location = qEnvironmentVariable("ORVANDEL_TEST_SERVER");
        if (m_location.isEmpty())
            GTEST_SKIP() << "no test server: run through withserver.sh";
        ASSERT_TRUE(RawDatabase(m_location).dropArchiveTables());
    }

    bool isServer() const { return GetParam() == Backend::Server; }

    // The events of `kind`, oldest first, each one's details as an object.
    std::vector<QJsonObject> eventsOf(QLatin1String kind) const
    {
        std::vector<QJsonObject> found;
        const Archive::Events trail = Archive(m_location).events();
        EXPECT_TRUE(trail.error.isEmpty()) << trail.error.toStdString();
        for (const AuditEvent &event : trail.events) {
            if (event.kind == kind)
                found.push_back(QJsonDocument::fromJson(event.details.toUtf8()).object());
        }
        return found;
    }

    QTemporaryDir m_dir;
    QString m_location;
};

// Named at one desk, renamed at another: every desk reads the newest
// name, in the listing, the opened entry, one logger and all of them; each
// change is an event naming what it replaced.
TEST_P(LoggerNamesTest, NamesAreSharedChangedAndEachChangeRecorded)
{
    Archive front(m_location, kFrontDesk);
    ASSERT_TRUE(front.isOpen()) << front.error().toStdString();
    const Archive::Saved saved = front.save(recording(kFridge), QStringLiteral("1.0"), 100);
    ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
    ASSERT_TRUE(front.save(recording(kFreezer), QStringLiteral("1.0"), 200).error.isEmpty());

    // Texts as people type them: quotes, SQL's own words, letters beyond ASCII.
    const QString name = QStringLiteral("Kühlschrank «1»'; DROP TABLE loggers; --");
    EXPECT_EQ(front.nameLogger(kFridge, name, QStringLiteral("Back room")), QString());
    Archive cold(m_location, kColdRoom);
    QString error;
    EXPECT_EQ(cold.logger(kFridge, error), (LoggerName{kFridge, name, QStringLiteral("Back room")}));
    EXPECT_EQ(error, QString());

    // Renamed without a location: the location stays. A lower-case address
    // names the same logger.
    EXPECT_EQ(cold.nameLogger(kFridge.toLower(), QStringLiteral("Vaccine fridge 1")), QString());
    const LoggerName renamed{kFridge, QStringLiteral("Vaccine fridge 1"), QStringLiteral("Back room")};
    EXPECT_EQ(front.logger(kFridge, error), renamed);
    // An unnamed logger is its address alone.
    EXPECT_EQ(front.logger(kFreezer, error), (LoggerName{kFreezer, {}, {}}));
    EXPECT_EQ(error, QString());

    const Archive::Loggers all = front.loggers();
    ASSERT_TRUE(all.error.isEmpty()) << all.error.toStdString();
    EXPECT_EQ(all.loggers, std::vector<LoggerName>{renamed});

    const Archive::Listing listing = front.list();
    ASSERT_EQ(listing.entries.size(), 2u) << listing.error.toStdString();
    EXPECT_EQ(listing.entries.at(1).deviceAddress, kFridge);
    EXPECT_EQ(listing.entries.at(1).loggerName, renamed.name);
    EXPECT_EQ(listing.entries.at(1).loggerLocation, renamed.location);
    EXPECT_EQ(listing.entries.at(0).loggerName, QString());
    const Archive::Opened opened = cold.read(saved.id);
    ASSERT_TRUE(opened.log) << opened.error.toStdString();
    EXPECT_EQ(opened.entry.loggerName, renamed.name);
    EXPECT_EQ(opened.entry.loggerLocation, renamed.location);

    const std::vector<QJsonObject> changes = eventsOf(eventkind::kLoggerNamed);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], (QJsonObject{{QStringLiteral("address"), kFridge},
                                       {QStringLiteral("old_name"), QString()},
                                       {QStringLiteral("old_location"), QString()},
                                       {QStringLiteral("name"), name},
                                       {QStringLiteral("location"), QStringLiteral("Back room")}}));
    EXPECT_EQ(changes[1], (QJsonObject{{QStringLiteral("address"), kFridge},
                                       {QStringLiteral("old_name"), name},
                                       {QStringLiteral("old_location"), QStringLiteral("Back room")},
                                       {QStringLiteral("name"), renamed.name},
                                       {QStringLiteral("location"), renamed.location}}));
    // Names are no part of an entry's digest, nor break the chain.
    const Archive::Verification verification = front.verify();
    EXPECT_EQ(verification.failure, QString());
    EXPECT_EQ(verification.events, 4);
}

// What is no logger's address is refused, naming it; nothing is named and
// nothing recorded.
TEST_P(LoggerNamesTest, WhatIsNoAddressIsRefusedNamingIt)
{
    Archive archive(m_location, kFrontDesk);
    ASSERT_TRUE(archive.isOpen()) << archive.error().toStdString();
    for (const QString &address :
         {QString(), QStringLiteral("1B00000B0D50002"), QStringLiteral("1B00000B0D5000211"),
          QStringLiteral("1B00000B0D50002G"), QStringLiteral(" 1B00000B0D500021"),
          QStringLiteral("1B00000B0D500021\n"), QStringLiteral("'; DELETE FROM loggers; --")}) {
        SCOPED_TRACE(address.toStdString());
        const QString error = archive.nameLogger(address, QStringLiteral("Fridge"));
        EXPECT_EQ(error, LoggerNameTexts::notAnAddress(address));
        EXPECT_TRUE(error.endsWith(address));
    }
    EXPECT_TRUE(archive.loggers().loggers.empty());
    EXPECT_TRUE(eventsOf(eventkind::kLoggerNamed).empty());
}

// An archive of format 8, the one before loggers had names, is brought to
// the new format keeping every entry whole; the change is recorded, and
// its loggers can be named after.
TEST_P(LoggerNamesTest, FormatEightArchiveIsUpgradedKeepingEveryEntry)
{
    std::vector<qint64> ids;
    {
        Archive archive(m_location, kColdRoom);
        for (const qint64 first : {1'760'000'000, 1'760'100'000, 1'760'200'000}) {
            const Archive::Saved saved = archive.save(recording(kFridge, first), QStringLiteral("1.0"), first);
            ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
            ids.push_back(saved.id);
        }
    }
    {
        RawDatabase raw(m_location);
        const QStringList downgrade = isServer()
                ? QStringList{QStringLiteral("DROP TABLE loggers"),
                              QStringLiteral("DROP FUNCTION orvandel_name_logger(text, text, text)"),
                              QStringLiteral("UPDATE orvandel_schema_version SET version = 8")}
                : QStringList{QStringLiteral("DROP TABLE loggers"), QStringLiteral("PRAGMA user_version = 8")};
        for (const QString &statement : downgrade)
            ASSERT_TRUE(raw.exec(statement)) << statement.toStdString();
    }
    Archive archive(m_location, kFrontDesk);
    ASSERT_TRUE(archive.isOpen()) << archive.error().toStdString();
    const Archive::Listing listing = archive.list();
    ASSERT_EQ(listing.entries.size(), ids.size()) << listing.error.toStdString();
    for (const qint64 id : ids) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(archive.read(id).log);
    }
    const std::vector<QJsonObject> changed = eventsOf(eventkind::kFormatChanged);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed.front(), (QJsonObject{{QStringLiteral("from"), 8}, {QStringLiteral("to"), 9}}));
    EXPECT_EQ(archive.nameLogger(kFridge, QStringLiteral("Vaccine fridge 1")), QString());
    EXPECT_EQ(archive.list().entries.front().loggerName, QStringLiteral("Vaccine fridge 1"));
    const Archive::Verification verification = archive.verify();
    EXPECT_EQ(verification.failure, QString());
    EXPECT_EQ(verification.entries, 3);
}

INSTANTIATE_TEST_SUITE_P(Backends, LoggerNamesTest, ::testing::Values(Backend::Local, Backend::Server),
                         [](const auto &info) {
                             return info.param == Backend::Local ? "Local" : "Server";
                         });

} // namespace
} // namespace orvandel::archive
