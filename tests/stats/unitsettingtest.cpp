/*
 * Checks how the temperature unit is kept in a QSettings store: what readUnit() makes of stored
 * texts, and that it understands what saveUnit() writes. Each test uses an INI file in its own
 * temporary folder, away from the user's settings.
 */
#include "stats/unitsetting.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvandel::stats {
namespace {

using log::TemperatureUnit;

TEST(UnitSetting, ReadsCOrFAndAnythingElseAsCelsius)
{
    const QTemporaryDir folder;
    QSettings store(folder.filePath(QStringLiteral("Orvandel.conf")), QSettings::IniFormat);
    EXPECT_EQ(TemperatureUnit::Celsius, readUnit(store));

    // Blanks around the letter are ignored but its case is not: " F " is Fahrenheit, "f" is
    // Celsius.
    const struct
    {
        const char *stored;
        TemperatureUnit read;
    } cases[] = {
            {"F", TemperatureUnit::Fahrenheit}, {"C", TemperatureUnit::Celsius},
            {" F ", TemperatureUnit::Fahrenheit}, {"f", TemperatureUnit::Celsius},
            {"K", TemperatureUnit::Celsius},    {"Fahrenheit", TemperatureUnit::Celsius},
            {"", TemperatureUnit::Celsius},     {"1", TemperatureUnit::Celsius},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        store.setValue(unitKey, QString::fromLatin1(c.stored));
        EXPECT_EQ(c.read, readUnit(store));
    }
}

TEST(UnitSetting, WhatIsSavedReadsBack)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Orvandel.conf"));
    {
        // Destroying this store at the end of the block writes the file before the next one opens
        // it.
        QSettings store(path, QSettings::IniFormat);
        saveUnit(store, TemperatureUnit::Fahrenheit);
    }
    QSettings store(path, QSettings::IniFormat);
    // Spelled out without unitKey, so a changed key or letter, which would lose settings already
    // saved, fails here.
    EXPECT_EQ(QStringLiteral("F"), store.value(QStringLiteral("Settings/TemperatureUnit")).toString());
    EXPECT_EQ(TemperatureUnit::Fahrenheit, readUnit(store));
    saveUnit(store, TemperatureUnit::Celsius);
    EXPECT_EQ(TemperatureUnit::Celsius, readUnit(store));
}

} // namespace
} // namespace orvandel::stats
