/*
 * Hands logs to a BackgroundKeeper, collects the outcomes it signals, and then opens the same file
 * with a plain Archive to see what was really kept. The cases cover saves in turn, a place that
 * cannot hold an archive, and a keeper destroyed with saves still waiting.
 */
#include "archive/backgroundkeeper.h"
#include "archive/keeping.h"

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvandel::archive {
namespace {

// Runs the event loop until `count` outcomes have come, or ten seconds.
std::vector<Archive::Saved> awaitOutcomes(BackgroundKeeper &keeper, size_t count)
{
    // The callers connect here after calling keep(), so outcomes have to arrive through this
    // thread's event loop; a signal sent before the connection would be missed. After a timeout
    // the list is short, so callers check its size before indexing.
    std::vector<Archive::Saved> outcomes;
    QEventLoop loop;
    QObject::connect(&keeper, &BackgroundKeeper::saved, &loop, [&](const Archive::Saved &saved) {
        outcomes.push_back(saved);
        if (outcomes.size() == count)
            loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return outcomes;
}

TEST(BackgroundKeeperTest, SavesInTurnAndReportsEachOnItsOwnThread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    BackgroundKeeper keeper(path, QStringLiteral("1.0"));
    // The long log goes first and an empty one second, so a keeper that did not work in turn would
    // likely let the short one overtake.
    auto first = std::make_shared<const log::TemperatureLog>(100, 60, std::vector<double>(100000, 4.5),
                                                             QStringLiteral("A"));
    auto second = std::make_shared<const log::TemperatureLog>(200, 60, std::vector<double>{},
                                                              QStringLiteral("B"));
    keeper.keep(first, 1000);
    keeper.keep(second, 2000);
    keeper.keep(first, 3000);

    const std::vector<Archive::Saved> outcomes = awaitOutcomes(keeper, 3);
    ASSERT_EQ(outcomes.size(), 3u);
    for (const Archive::Saved &saved : outcomes) {
        EXPECT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
        EXPECT_EQ(Keeping::outcomeText(saved), QStringLiteral("Kept in the archive"));
    }
    EXPECT_FALSE(outcomes[1].alreadyKept);
    EXPECT_TRUE(outcomes[2].alreadyKept);
    // Three saves, two entries: the third repeats the first log and gets its id, though the text
    // shown is the same for both.
    EXPECT_EQ(outcomes[2].id, outcomes[0].id);
    EXPECT_FALSE(keeper.isBusy());

    Archive archive(path);
    ASSERT_EQ(archive.list().entries.size(), 2u);
    EXPECT_EQ(archive.read(outcomes[0].id).log->size(), 100000);
}

TEST(BackgroundKeeperTest, FailureIsReportedWithItsReason)
{
    QTemporaryDir dir;
    // The archive's place is a folder: nothing can be kept there.
    BackgroundKeeper keeper(dir.path(), QStringLiteral("1.0"));
    keeper.keep(std::make_shared<const log::TemperatureLog>(0, 60, std::vector<double>{1.0}), 1);
    const std::vector<Archive::Saved> outcomes = awaitOutcomes(keeper, 1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(Keeping::outcomeText(outcomes[0]), outcomes[0].error);
    // The message shows the path in the platform's own form, with backslashes on Windows.
    EXPECT_TRUE(outcomes[0].error.contains(QDir::toNativeSeparators(dir.path())));
}

TEST(BackgroundKeeperTest, SavesAskedForAreFinishedBeforeItGoes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    {
        // No event loop runs here, so only the keeper's destructor at the end of the block can see
        // the saves through. The five logs differ in start and samples, so none merge.
        BackgroundKeeper keeper(path, QStringLiteral("1.0"));
        for (int k = 0; k < 5; ++k)
            keeper.keep(std::make_shared<const log::TemperatureLog>(k, 60, std::vector<double>(1000, k)), k);
    }
    EXPECT_EQ(Archive(path).list().entries.size(), 5u);
}

} // namespace
} // namespace orvandel::archive
