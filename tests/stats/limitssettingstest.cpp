/*
 * Stores limits, or raw texts, in an INI file inside a temporary folder and checks what
 * LimitsSettings makes of them. The fixture is built anew for each test, so nothing carries over
 * from one test to the next, while calls of store() within a test open the same file. Because the
 * QSettings belongs to the test and is handed to LimitsSettings, single keys can be inspected or
 * spoilt beside what the reader returns. The last test uses a folder of its own, where writing has
 * to fail.
 */
#include "stats/limitssettings.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace orvandel::stats {
namespace {

class LimitsSettingsTest : public ::testing::Test
{
protected:
    // The object is built straight into the caller's variable. QSettings can be neither copied nor
    // moved, so returning a named local instead would not compile.
    QSettings store() const
    {
        return QSettings(m_folder.filePath(QStringLiteral("Orvandel.conf")), QSettings::IniFormat);
    }

private:
    QTemporaryDir m_folder;
};

TEST_F(LimitsSettingsTest, NothingStoredReadsAsNoLimitsAndTheDefaults)
{
    QSettings settings = store();
    EXPECT_EQ(Limits{}, LimitsSettings(settings).read());
}

TEST_F(LimitsSettingsTest, WhatIsSavedReadsBackAsTheSameNumbers)
{
    // 0.1 has no exact binary form, so it only compares equal again if the stored text carries
    // enough digits to give back the same double.
    const Limits limits{-18.25, 0.1, 45, DelayMode::Total};
    {
        // The inner block ends the writer's QSettings, whose destructor writes out what is
        // pending, before a second one opens the file.
        QSettings settings = store();
        LimitsSettings writer(settings);
        ASSERT_TRUE(writer.save(limits)) << writer.errorString().toStdString();
    }
    QSettings settings = store();
    EXPECT_EQ(limits, LimitsSettings(settings).read());
    // Texts with a point, whatever the user's locale.
    EXPECT_EQ(QStringLiteral("-18.25"), settings.value(LimitsSettings::lowerKey).toString());

    // The store still holds -18.25 from the first save. Saving without a lower limit has to remove
    // that key, or the next read would bring the old limit back.
    LimitsSettings(settings).save({std::nullopt, 8.0, 0, DelayMode::Consecutive});
    EXPECT_FALSE(settings.contains(LimitsSettings::lowerKey));
    EXPECT_EQ((Limits{std::nullopt, 8.0, 0, DelayMode::Consecutive}), LimitsSettings(settings).read());
}

TEST_F(LimitsSettingsTest, CorruptValuesReadAsAbsentOrAsTheirDefault)
{
    struct Case
    {
        const char *lower;
        const char *upper;
        const char *delay;
        const char *mode;
        Limits expected;
    };
    // A bad value costs only itself: "2,5" drops the lower limit and "x" gives a delay of 0, yet
    // the upper limit 8 and Total in that row survive. Limits out of order drop each other but
    // keep the delay of 10. -300 parses as a number and still reads as absent.
    const Case cases[] = {
            {"2", "8", "15", "Total", {2.0, 8.0, 15, DelayMode::Total}},
            {"2,5", "8", "x", "Total", {std::nullopt, 8.0, 0, DelayMode::Total}},
            {"", "eight", "-5", "Sometimes", {}},
            {"nan", "inf", "1.5", "consecutive", {}},
            {"-300", "8", "", "", {std::nullopt, 8.0, 0, DelayMode::Consecutive}},
            // Out of order: neither can be trusted.
            {"8", "2", "10", "Consecutive", {std::nullopt, std::nullopt, 10, DelayMode::Consecutive}},
            {"5", "5", "0", "Total", {std::nullopt, std::nullopt, 0, DelayMode::Total}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.lower) + " " + c.upper + " " + c.delay + " " + c.mode);
        QSettings settings = store();
        // All four keys are overwritten for every row, so no text from the row before can leak
        // into this one.
        settings.setValue(LimitsSettings::lowerKey, QString::fromUtf8(c.lower));
        settings.setValue(LimitsSettings::upperKey, QString::fromUtf8(c.upper));
        settings.setValue(LimitsSettings::delayKey, QString::fromUtf8(c.delay));
        settings.setValue(LimitsSettings::delayModeKey, QString::fromUtf8(c.mode));
        EXPECT_EQ(c.expected, LimitsSettings(settings).read());
        // Reading leaves the store as it was.
        EXPECT_EQ(QString::fromUtf8(c.lower), settings.value(LimitsSettings::lowerKey).toString());
    }
}

// The warning limits under keys of their own, none of them there while
// there are no warning limits.
TEST_F(LimitsSettingsTest, WarningLimitsAreKeptBesideTheAlarmLimits)
{
    // The alarm and warning values differ in each pair of fields, so a key shared or swapped
    // between the two sets would show.
    const Limits limits{2.0, 8.0, 30, DelayMode::Consecutive, 3.5, 7.0, 15, DelayMode::Total};
    {
        QSettings settings = store();
        ASSERT_TRUE(LimitsSettings(settings).save(limits));
    }
    QSettings settings = store();
    EXPECT_EQ(limits, LimitsSettings(settings).read());
    EXPECT_EQ(QStringLiteral("3.5"), settings.value(LimitsSettings::warningLowerKey).toString());
    EXPECT_EQ(QStringLiteral("Total"), settings.value(LimitsSettings::warningDelayModeKey).toString());
    EXPECT_EQ(QStringLiteral("Consecutive"), settings.value(LimitsSettings::delayModeKey).toString());

    const Limits upperOnly{2.0, 8.0, 30, DelayMode::Consecutive, std::nullopt, 7.0, 0, DelayMode::Consecutive};
    ASSERT_TRUE(LimitsSettings(settings).save(upperOnly));
    EXPECT_FALSE(settings.contains(LimitsSettings::warningLowerKey));
    EXPECT_EQ(upperOnly, LimitsSettings(settings).read());

    // With neither warning limit set, the warning delay and mode have to go as well, not just the
    // two limits.
    ASSERT_TRUE(LimitsSettings(settings).save({2.0, 8.0, 30, DelayMode::Consecutive}));
    for (const QString &key : {LimitsSettings::warningLowerKey, LimitsSettings::warningUpperKey,
                               LimitsSettings::warningDelayKey, LimitsSettings::warningDelayModeKey})
        EXPECT_FALSE(settings.contains(key)) << key.toStdString();
    EXPECT_EQ((Limits{2.0, 8.0, 30, DelayMode::Consecutive}), LimitsSettings(settings).read());

    // Out of order or unreadable, as the alarm limits are: absent.
    const struct
    {
        const char *lower;
        const char *upper;
        const char *delay;
        Limits expected;
    } cases[] = {
            {"7", "3", "10", {2.0, 8.0, 30, DelayMode::Consecutive}},
            {"cold", "7", "10", {2.0, 8.0, 30, DelayMode::Consecutive, std::nullopt, 7.0, 10, DelayMode::Consecutive}},
            {"3", "7", "-1", {2.0, 8.0, 30, DelayMode::Consecutive, 3.0, 7.0, 0, DelayMode::Consecutive}},
    };
    // The alarm limits of the last save stay in the store, hence 2, 8 and 30 in every row. That
    // save also removed the warning mode, which therefore reads as Consecutive. Unlike the alarm
    // delay, the warning delay of 10 is not expected back when 7 and 3 cancel each other.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.lower) + " " + c.upper + " " + c.delay);
        settings.setValue(LimitsSettings::warningLowerKey, QString::fromUtf8(c.lower));
        settings.setValue(LimitsSettings::warningUpperKey, QString::fromUtf8(c.upper));
        settings.setValue(LimitsSettings::warningDelayKey, QString::fromUtf8(c.delay));
        EXPECT_EQ(c.expected, LimitsSettings(settings).read());
    }
}

TEST_F(LimitsSettingsTest, AStoreThatCannotBeWrittenSaysSo)
{
    QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("missing/folder/Orvandel.conf")),
                       QSettings::IniFormat);
    LimitsSettings writer(settings);
    // A folder that cannot be made: a file stands where it would be.
    QFile blocker(folder.filePath(QStringLiteral("missing")));
    // The blocking file must exist before save() is called. A plain file in the path stops the
    // folder from being made whatever rights the user running the test has.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(writer.save({2.0, 8.0, 0, DelayMode::Consecutive}));
    EXPECT_FALSE(writer.errorString().isEmpty());
}

} // namespace
} // namespace orvandel::stats
