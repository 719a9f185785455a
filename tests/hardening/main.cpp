/*
 * Fixes the process environment before QApplication exists, because Qt picks its platform plugin
 * while that object is constructed, then hands control to GoogleTest.
 */
#include <QApplication>
#include <QLocale>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <ctime>

int main(int argc, char *argv[])
{
    // Never the user's own zone, locale, settings or display.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // A platform already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DEVICESIM_BUS");
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
