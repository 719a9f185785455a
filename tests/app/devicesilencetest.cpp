#include "app/devicesilence.h"

#include <gtest/gtest.h>

namespace orvandel::app {
namespace {

// Polls of one run after a close at 1000 ms, each with what it saw and the
// silence it should report.
TEST(DeviceSilence, CountsOnlyTimeTheDeviceLeavesACallUnanswered)
{
    const struct
    {
        const char *what;
        quint64 answers;
        bool waitingOnUser;
        qint64 now;
        qint64 silence;
    } polls[] = {
        {"no time yet", 7, false, 1000, 0},
        {"inside a call", 7, false, 1050, 50},
        {"still inside it", 7, false, 3000, 2000},
        {"an answer starts again", 8, false, 3050, 0},
        {"a message waits on the user", 8, true, 9000, 0},
        {"it waits still", 8, true, 20000, 0},
        {"answered, the next call hangs", 8, false, 20100, 100},
        {"five seconds into that call", 8, false, 25100, 5100},
    };
    DeviceSilence silence;
    silence.start(7, 1000);
    for (const auto &poll : polls) {
        SCOPED_TRACE(poll.what);
        EXPECT_EQ(silence.update(poll.answers, poll.waitingOnUser, poll.now), poll.silence);
    }
}

} // namespace
} // namespace orvandel::app
