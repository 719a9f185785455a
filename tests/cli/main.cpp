/*
 * Fixes the time zone, locale and application name before building the archive object, which then
 * lives until the last test has run.
 */
#include "tests/support/scopedarchive.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <ctime>

int main(int argc, char *argv[])
{
    // Never the user's own zone or locale.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library take up the TZ value just set.
    tzset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvandel-export"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    const orvandel::testsupport::ScopedArchive archive;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
