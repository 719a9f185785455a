#include "log/localoffsets.h"

#include "tests/support/scopedtimezone.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace orvandel::log {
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

// The last second of each run of one offset, found the slow way: hour by
// hour, then second by second within the hour that changes.
qint64 bruteLastWithSameOffset(qint64 from, qint64 limit)
{
    const int offset = qtOffset(from);
    qint64 t = from;
    while (t + 3600 <= limit && qtOffset(t + 3600) == offset)
        t += 3600;
    while (t < limit && qtOffset(t + 1) == offset)
        ++t;
    return t;
}

TEST(LocalOffsetsTest, TheRunOfOneOffsetEndsWhereTheSystemsOffsetChanges)
{
    struct Case
    {
        const char *zone;
        int year;
    };
    // Hour-long changes, a half-hour one, and a zone without any.
    const Case cases[] = {{"Europe/Berlin", 2026}, {"America/New_York", 2031},
                          {"Australia/Lord_Howe", 2025}, {"UTC", 2026}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zone);
        const ScopedTimeZone zone(c.zone);
        const qint64 yearStart =
                QDateTime(QDate(c.year, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        const qint64 yearEnd = yearStart + 366 * 86400;
        LocalOffsets offsets;
        int runs = 0;
        for (qint64 from = yearStart + 1234;; ++runs) {
            const qint64 last = offsets.sameOffsetUntil(from, yearEnd);
            ASSERT_EQ(last, bruteLastWithSameOffset(from, yearEnd)) << from;
            if (last == yearEnd)
                break;
            from = last + 1;
        }
        EXPECT_EQ(runs, std::string(c.zone) == "UTC" ? 0 : 2);
        // A short limit inside a run ends there.
        EXPECT_EQ(LocalOffsets().sameOffsetUntil(yearStart, yearStart + 60), yearStart + 60);
    }
}

} // namespace
} // namespace orvandel::log
