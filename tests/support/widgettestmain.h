#pragma once

#include "tests/support/scopedarchive.h"

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <ctime>

namespace orvandel::testsupport {

// The main function of a test program that shows widgets: never the user's
// own zone, locale, settings, display or bus description.
inline int runWidgetTests(int argc, char *argv[])
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DEVICESIM_BUS");
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QApplication application(argc, argv);
    // The raster engine paints with threads of the global pool; one that
    // expires while the program ends leaves its thread data to the leak check.
    // Kept until the application stops them, they end in order.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    const ScopedArchive archive;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace orvandel::testsupport
