#include "app/startfolder.h"

#include "tests/support/qtprinters.h"
#include "tests/support/scopedenvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvandel::app {
namespace {

using testsupport::ScopedEnvironment;

// Save Image and Export: each starts in its own folder where that exists, and
// both in the home folder where it does not.
TEST(StartFolder, IsTheUsersFolderOrElseTheHomeFolderForEveryDialog)
{
    const QTemporaryDir home;
    const ScopedEnvironment homeVariable("HOME", home.path().toLocal8Bit());
    // Without a user-dirs file, the folders are Pictures and Documents in the home.
    const QTemporaryDir config;
    const ScopedEnvironment configVariable("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString homePath = QDir(home.path()).absolutePath();

    for (const auto location : {QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation}) {
        SCOPED_TRACE(int(location));
        const QString own = QStandardPaths::writableLocation(location);
        ASSERT_TRUE(own.startsWith(homePath)) << own.toStdString();
        EXPECT_EQ(startFolder(location), homePath);
        ASSERT_TRUE(QDir().mkpath(own));
        EXPECT_EQ(startFolder(location), own);
    }
}

} // namespace
} // namespace orvandel::app
