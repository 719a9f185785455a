#include "export/localoffsets.h"

#include "tests/support/scopedtimezone.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace orvandel::exporting {
namespace {

using testsupport::ScopedTimeZone;

int qtOffset(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, Qt::LocalTime).offsetFromUtc();
}

TEST(LocalOffsetsTest, AscendingInstantsAskTheSystemRarely)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    LocalOffsets offsets;
    const qint64 start = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 minutes = 366 * 24 * 60;
    std::vector<int> seen;
    seen.reserve(size_t(minutes));
    for (qint64 i = 0; i < minutes; ++i)
        seen.push_back(offsets.offsetAt(start + 60 * i));
    // Where the offset changed, and on either side, and every so often.
    for (qint64 i = 0; i < minutes; ++i) {
        const bool changes = i + 1 < minutes && seen[size_t(i)] != seen[size_t(i + 1)];
        if (changes || i % 997 == 0) {
            ASSERT_EQ(seen[size_t(i)], qtOffset(start + 60 * i)) << i;
            if (changes) {
                ASSERT_EQ(seen[size_t(i + 1)], qtOffset(start + 60 * (i + 1))) << i + 1;
            }
        }
    }
    EXPECT_EQ(std::set<int>(seen.begin(), seen.end()), (std::set<int>{3600, 7200}));
    // One per six hours, plus some twenty to find each of the two changes.
    EXPECT_LT(offsets.systemQueries(), 366 * 4 + 2 * 40);
}

TEST(LocalOffsetsTest, InstantsInAnyOrderGetTheSystemsOffset)
{
    const ScopedTimeZone lordHowe("Australia/Lord_Howe");
    LocalOffsets offsets;
    std::mt19937_64 random(7);
    const qint64 start = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    std::uniform_int_distribution<qint64> within(0, 2 * 366 * 86400);
    for (int i = 0; i < 20000; ++i) {
        // Pairs close together, around and across the changes, and far jumps.
        const qint64 secs = start + within(random);
        for (const qint64 probe : {secs, secs + 1, secs - 1, secs + 3600})
            ASSERT_EQ(offsets.offsetAt(probe), qtOffset(probe)) << probe;
    }
}

} // namespace
} // namespace orvandel::exporting
