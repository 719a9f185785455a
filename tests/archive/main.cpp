#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <ctime>

int main(int argc, char *argv[])
{
    // Never the user's own zone or data folder.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    qunsetenv("ORVANDEL_ARCHIVE");
    QStandardPaths::setTestModeEnabled(true);

    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
