/*
 * Checks that the delays in a bus description hold up the right calls, for the right time and at
 * the right moment. The bus takes a wait function as its last argument: the first three tests pass
 * their own, which records or blocks instead of sleeping, and the last test leaves it out so that
 * real time passes. Calls made through the provider's adapter, logger and log reach the bus, which
 * picks the matching delay and runs the wait function inside the call.
 */
#include "devicesim/busdescriptionreader.h"
#include "devicesim/simulatedbus.h"
#include "devicesim/simulatedprovider.h"

#include "platform/deviceaccesserror.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvandel::devicesim {
namespace {

using Waits = std::vector<std::pair<std::string, double>>;

// One logger with ten samples and the delays given.
BusDescription describeWithDelays(const char *delays)
{
    // The text stops after "delays" so that a JSON array can be inserted and the object closed.
    // The samples are 60 to 69 at indexes 0 to 9, and reading index 4 fails by injection.
    const QByteArray json = QByteArray(R"({"devices": [{"address": "5E000000123A4521", "recording": {
        "startMillis": "1700049600000", "generated": {"size": 10, "ramp": {"start": 60, "step": 1}}}}],
        "injections": [{"operation": "getAt", "index": 4, "fail": "Checksum error."}],
        "delays": )") + delays + "}";
    return BusDescriptionReader::parse(json, QStringLiteral("inline"));
}

// Runs a whole download by hand, naming each call as it is made, and returns
// which of them waited and how long, without spending the time.
Waits waitsOfADownload(const char *delays)
{
    // The wait function is told only the milliseconds, so the name of the running call is kept
    // here, set before the call and read when a wait happens. Both variables are captured by
    // reference and declared before the bus that uses them.
    std::string current;
    Waits waits;
    auto bus = std::make_shared<SimulatedBus>(describeWithDelays(delays), nullptr,
                                              [&](double millis) { waits.emplace_back(current, millis); });
    SimulatedProvider provider(bus);
    const auto step = [&](std::string name, const std::function<void()> &call) {
        current = std::move(name);
        call();
    };
    std::unique_ptr<platform::BusAdapter> adapter;
    std::unique_ptr<platform::LoggerDevice> logger;
    std::unique_ptr<platform::RecordingState> state;
    std::unique_ptr<platform::SampleLog> log;
    step("openAdapter", [&] { adapter = provider.openAdapter(); });
    step("targetFamily", [&] { adapter->targetFamily(33); });
    step("beginExclusive", [&] { adapter->beginExclusive(true); });
    step("findFirstDevice", [&] { adapter->findFirstDevice(); });
    step("newLoggerDevice", [&] { logger = provider.newLoggerDevice(); });
    step("attach", [&] { logger->attach(*adapter, QStringLiteral("5E000000123A4521")); });
    step("readRecordingState", [&] { state = logger->readRecordingState(); });
    step("getSampleLog", [&] { log = logger->getSampleLog(*state); });
    step("getSize", [&] { log->getSize(); });
    // Index 3 is read twice, as the second and the fourth getAt, so a delay chosen by index and
    // one chosen by call number give different results.
    for (const qint64 index : {0, 3, 1, 3})
        step("getAt(" + std::to_string(index) + ")", [&] { log->getAt(index); });
    step("getAt(4)", [&] { EXPECT_THROW(log->getAt(4), platform::DeviceAccessError); });
    step("rawToCelsius", [&] { logger->rawToCelsius(3); });
    step("endExclusive", [&] { adapter->endExclusive(); });
    step("freePort", [&] { adapter->freePort(); });
    return waits;
}

TEST(Delay, WaitsInTheCallsItSelectsOnly)
{
    struct Case
    {
        const char *name;
        const char *delays;
        Waits expected;
    };
    // Call numbers count from 1 within one operation: call 2 of getAt is getAt(3), however many
    // other calls came before. A delay with both index and call needs both to match, so getAt(3)
    // waits at call 4 and not at call 2. A delay of 0 still reaches the wait function. Delays do
    // not add up: when the first listed wins, getAt(3) waits 50, not 50.25. getAt(4) waits even
    // though it then fails.
    const Case cases[] = {
        {"none", "[]", {}},
        {"every getAt", R"([{"operation": "getAt", "millis": 4}])",
         {{"getAt(0)", 4}, {"getAt(3)", 4}, {"getAt(1)", 4}, {"getAt(3)", 4}, {"getAt(4)", 4}}},
        {"one index, every time it is read", R"([{"operation": "getAt", "index": 3, "millis": 60000}])",
         {{"getAt(3)", 60000}, {"getAt(3)", 60000}}},
        {"one call", R"([{"operation": "getAt", "call": 2, "millis": 1.5}])", {{"getAt(3)", 1.5}}},
        {"call and index together", R"([{"operation": "getAt", "index": 3, "call": 4, "millis": 9}])",
         {{"getAt(3)", 9}}},
        {"the first listed wins", R"([{"operation": "getAt", "index": 3, "millis": 50},
                                      {"operation": "getAt", "millis": 0.25}])",
         {{"getAt(0)", 0.25}, {"getAt(3)", 50}, {"getAt(1)", 0.25}, {"getAt(3)", 50}, {"getAt(4)", 0.25}}},
        {"other operations", R"([{"operation": "openAdapter", "millis": 1},
                                 {"operation": "newLoggerDevice", "millis": 2},
                                 {"operation": "readRecordingState", "millis": 3},
                                 {"operation": "rawToCelsius", "millis": 0},
                                 {"operation": "freePort", "millis": 5}])",
         {{"openAdapter", 1}, {"newLoggerDevice", 2}, {"readRecordingState", 3}, {"rawToCelsius", 0},
          {"freePort", 5}}},
        {"a call that is never made", R"([{"operation": "Reset", "millis": 60000},
                                          {"operation": "getAt", "index": 9, "millis": 60000}])",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(waitsOfADownload(c.delays), c.expected);
    }
}

TEST(Delay, IsSpentBeforeTheCallDoesItsWork)
{
    // Declared apart from its creation because the wait function captures it by reference: it is
    // still null while make_shared runs and is filled in before the first call waits.
    std::shared_ptr<SimulatedBus> bus;
    std::vector<bool> seen;
    bus = std::make_shared<SimulatedBus>(
        describeWithDelays(R"([{"operation": "beginExclusive", "millis": 1},
                               {"operation": "freePort", "millis": 1}])"),
        nullptr, [&](double) { seen.push_back(bus->isExclusiveHeld() || bus->isPortFree()); });
    SimulatedProvider provider(bus);
    auto adapter = provider.openAdapter();
    adapter->beginExclusive(true);
    EXPECT_TRUE(bus->isExclusiveHeld());
    // Exclusive use is ended first because seen records either state: were it still held, the wait
    // in freePort would record true.
    adapter->endExclusive();
    adapter->freePort();
    EXPECT_TRUE(bus->isPortFree());
    // While waiting, exclusive use was not yet held, and the port not yet free.
    EXPECT_EQ(seen, (std::vector<bool>{false, false}));
}

// A download on a worker thread while another thread asks whether the adapter
// was given back, as the window does: the question is answered while a call
// is stuck, since the delay holds no lock.
TEST(Delay, TheBusAnswersOtherThreadsWhileACallIsStuck)
{
    // entered tells the test that the worker is inside its wait, and release lets the worker go
    // on. A promise can be set only once, which holds here since the loop reads index 2 a single
    // time.
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto bus = std::make_shared<SimulatedBus>(
        describeWithDelays(R"([{"operation": "getAt", "index": 2, "millis": 60000}])"), nullptr,
        [&](double) {
            entered.set_value();
            released.wait();
        });
    SimulatedProvider provider(bus);

    std::thread worker([&] {
        auto adapter = provider.openAdapter();
        adapter->beginExclusive(true);
        auto logger = provider.newLoggerDevice();
        logger->attach(*adapter, QStringLiteral("5E000000123A4521"));
        const auto state = logger->readRecordingState();
        const auto log = logger->getSampleLog(*state);
        for (qint64 i = 0; i < 4; ++i)
            log->getAt(i);
        adapter->endExclusive();
        adapter->freePort();
    });
    entered.get_future().wait();
    EXPECT_FALSE(bus->adapterReleased());
    EXPECT_TRUE(bus->isExclusiveHeld());
    // getAt(0), getAt(1) and the stuck getAt(2) make 3, so a call is counted before its delay.
    // These checks are EXPECT, not ASSERT, since returning here would destroy a thread that has
    // not been joined and end the program.
    EXPECT_EQ(bus->callCount(Operation::GetAt), 3);
    release.set_value();
    worker.join();
    EXPECT_TRUE(bus->adapterReleased());
    EXPECT_EQ(bus->callCount(Operation::GetAt), 4);
}

TEST(Delay, TakesAtLeastItsTimeOnTheCallingThread)
{
    using Clock = std::chrono::steady_clock;
    SimulatedProvider provider(std::make_shared<SimulatedBus>(describeWithDelays(R"([
        {"operation": "getAt", "index": 2, "millis": 30.5},
        {"operation": "getAt", "index": 4, "millis": 20}])")));
    auto adapter = provider.openAdapter();
    adapter->beginExclusive(true);
    auto logger = provider.newLoggerDevice();
    logger->attach(*adapter, QStringLiteral("5E000000123A4521"));
    const auto state = logger->readRecordingState();
    const auto log = logger->getSampleLog(*state);

    // Lower bounds only: a loaded machine may take any longer.
    Clock::time_point start = Clock::now();
    EXPECT_EQ(log->getAt(2), QVariant(62));
    // 30.5 ms is 30500 microseconds; a delay cut to whole milliseconds could end before this
    // bound.
    EXPECT_GE(Clock::now() - start, std::chrono::microseconds(30500));

    // An injected failure comes after the delay, as a slow device's error would.
    start = Clock::now();
    // The clock was started again so that the first delay does not count towards this one.
    EXPECT_THROW(log->getAt(4), platform::DeviceAccessError);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(20));
}

} // namespace
} // namespace orvandel::devicesim
