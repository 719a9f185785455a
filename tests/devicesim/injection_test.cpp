/*
 * Checks how injections listed in a bus description change the simulated calls, either by failing
 * them or by replacing their answers. Each test builds a bus from JSON with `loggerBus`, wraps it
 * in a `SimulatedProvider` and compares what the calls give; `Download` makes the calls up to the
 * sample log where a test is about reading samples. Calls are counted by the bus, not by the
 * adapter, so an injection limited by "call" counts across adapters. An adapter must take
 * exclusive use before it searches, and must end it before another one can take it.
 */
#include "testbus.h"

#include "devicesim/simulatedprovider.h"

#include "platform/deviceaccesserror.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace orvandel::devicesim {
namespace {

using platform::DeviceAccessError;
using testsupport::busFrom;

// The failure text of `call`, or nothing when it succeeds.
std::optional<QString> failureOf(const std::function<void()> &call)
{
    // Only a `DeviceAccessError` counts as a failure here; another exception passes through and
    // fails the test. The optional keeps "failed with an empty text" apart from "succeeded", so a
    // bare `EXPECT_TRUE(failureOf(...))` asks only whether the call threw.
    try {
        call();
    } catch (const DeviceAccessError &error) {
        return error.message();
    }
    return std::nullopt;
}

// One logger with ten samples 60..69, and the injections given.
std::shared_ptr<SimulatedBus> loggerBus(const char *injections)
{
    // `injections` is pasted in as raw JSON, so it must be a complete array. The device states no
    // family, yet a search for family 33 finds it: its address ends in hexadecimal 21, which is
    // 33.
    const QByteArray json = QByteArray(R"({"devices": [{"address": "5E000000123A4521", "recording": {
        "startMillis": "1700049600000", "generated": {"size": 10, "ramp": {"start": 60, "step": 1}}}}],
        "injections": )") + injections + "}";
    return std::make_shared<SimulatedBus>(BusDescriptionReader::parse(json, QStringLiteral("inline")));
}

// Runs a download by hand up to the sample log.
struct Download
{
    // The order matters: the search and the reading of the recording both need exclusive use, and
    // the log needs the state read before it. A failure injected into one of these calls leaves
    // the constructor as an exception, so tests that use this type inject into later calls.
    explicit Download(SimulatedProvider &provider)
        : adapter(provider.openAdapter())
    {
        adapter->targetFamily(33);
        adapter->beginExclusive(true);
        adapter->findFirstDevice();
        logger = provider.newLoggerDevice();
        logger->attach(*adapter, QStringLiteral("5E000000123A4521"));
        state = logger->readRecordingState();
        log = logger->getSampleLog(*state);
    }

    // Nothing here ends exclusive use or frees the port, and dropping the adapter does neither.
    // After a `Download` the bus therefore stays claimed, and another adapter of the same provider
    // cannot search.
    std::unique_ptr<platform::BusAdapter> adapter;
    std::unique_ptr<platform::LoggerDevice> logger;
    std::unique_ptr<platform::RecordingState> state;
    std::unique_ptr<platform::SampleLog> log;
};

TEST(Injection, FailureForEveryCall)
{
    SimulatedProvider provider(
        loggerBus(R"([{"operation": "openAdapter", "fail": "No adapter answers on the default port."}])"));
    // The injection has neither "index" nor "call", so it is not used up by the first match: all
    // three attempts fail alike.
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(failureOf([&] { provider.openAdapter(); }),
                  QStringLiteral("No adapter answers on the default port."));
    }
    // Nothing was opened, so nothing is left to give back.
    EXPECT_TRUE(provider.bus()->adapterReleased());
}

TEST(Injection, FailureForOneIndexOnly)
{
    SimulatedProvider provider(loggerBus(R"([{"operation": "getAt", "index": 5, "fail": "Checksum error."}])"));
    Download download(provider);
    for (qint64 i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // "index" is compared with the argument of `getAt`. The neighbours show that nothing else
        // is touched: index 4 still gives 64 and index 6 gives 66.
        if (i == 5)
            EXPECT_EQ(failureOf([&] { download.log->getAt(i); }), QStringLiteral("Checksum error."));
        else
            EXPECT_EQ(download.log->getAt(i), QVariant(int(60 + i)));
    }
}

TEST(Injection, FailureForTheNthCallCountedAcrossAdapters)
{
    SimulatedProvider provider(loggerBus(R"([{"operation": "findFirstDevice", "call": 2, "fail": "Bus shorted."}])"));
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        // Each run has a new adapter that searches once, so "call": 2 can match only if the count
        // goes on from one adapter to the next.
        auto adapter = provider.openAdapter();
        adapter->beginExclusive(true);
        const auto failure = failureOf([&] { adapter->findFirstDevice(); });
        EXPECT_EQ(failure, run == 2 ? std::optional(QStringLiteral("Bus shorted.")) : std::nullopt);
        // Without this the next run's `beginExclusive` would be refused, as the bus would still be
        // held by this adapter.
        adapter->endExclusive();
        adapter->freePort();
    }
}

TEST(Injection, SelectorsCombineAndTheFirstMatchWins)
{
    SimulatedProvider provider(loggerBus(R"([
        {"operation": "getAt", "index": 3, "call": 2, "fail": "second read of 3"},
        {"operation": "getAt", "index": 3, "result": -1},
        {"operation": "getAt", "fail": "any other read"}])"));
    Download download(provider);
    // The first read of index 3 is call 1, so the first injection does not match and the second
    // gives -1. The next read is call 2 and meets the first injection, which stands earlier in the
    // list. The third read falls back to -1. Index 4 matches neither "index", which leaves the
    // last injection.
    EXPECT_EQ(download.log->getAt(3), QVariant(-1));
    EXPECT_EQ(failureOf([&] { download.log->getAt(3); }), QStringLiteral("second read of 3"));
    EXPECT_EQ(download.log->getAt(3), QVariant(-1));
    EXPECT_EQ(failureOf([&] { download.log->getAt(4); }), QStringLiteral("any other read"));
}

TEST(Injection, InjectedFailureLeavesTheStateAsItWas)
{
    SimulatedProvider provider(loggerBus(R"([
        {"operation": "endExclusive", "call": 1, "fail": "end refused"},
        {"operation": "freePort", "call": 1, "fail": "free refused"}])"));
    auto adapter = provider.openAdapter();
    adapter->beginExclusive(true);
    // The injected failure comes instead of the call's effect, so exclusive use is still held
    // afterwards. The same holds for `freePort` below. Both injections name call 1 only, which is
    // why the second attempts succeed.
    EXPECT_TRUE(failureOf([&] { adapter->endExclusive(); }));
    EXPECT_TRUE(provider.bus()->isExclusiveHeld());
    EXPECT_TRUE(failureOf([&] { adapter->freePort(); }));
    EXPECT_FALSE(provider.bus()->isPortFree());

    adapter->endExclusive();
    adapter->freePort();
    EXPECT_TRUE(provider.bus()->adapterReleased());
}

TEST(Injection, ResultsReplaceTheAnswerWithTheirExactType)
{
    // `result` is a piece of JSON and `check` looks at the QVariant made from it. JSON null
    // becomes a valid variant that is null, while {"type": "empty"} becomes an invalid one. The
    // typed form also carries what a plain JSON number cannot, such as nan.
    struct Case
    {
        const char *operation;
        const char *result;
        std::function<void(const QVariant &)> check;
    };
    const Case cases[] = {
        {"findFirstDevice", "null", [](const QVariant &v) { EXPECT_TRUE(v.isValid() && v.isNull()); }},
        {"findFirstDevice", R"({"type": "empty"})", [](const QVariant &v) { EXPECT_FALSE(v.isValid()); }},
        {"findFirstDevice", R"("yes")", [](const QVariant &v) { EXPECT_EQ(v, QVariant(QStringLiteral("yes"))); }},
        {"getAddressAsString", "12", [](const QVariant &v) { EXPECT_EQ(v, QVariant(12)); }},
        {"getRecordingStartMillis", R"({"type": "empty"})", [](const QVariant &v) { EXPECT_FALSE(v.isValid()); }},
        {"getFirstSampleOffsetMillis", "90000.5", [](const QVariant &v) { EXPECT_EQ(v, QVariant(90000.5)); }},
        {"getSampleIntervalMinutes", "70000", [](const QVariant &v) { EXPECT_EQ(v, QVariant(70000)); }},
        {"getSize", R"({"type": "int64", "value": "5000000000"})",
         [](const QVariant &v) { EXPECT_EQ(v, QVariant(qlonglong(5000000000))); }},
        {"getAt", "1e30", [](const QVariant &v) { EXPECT_EQ(v, QVariant(1e30)); }},
        {"rawToCelsius", R"({"type": "double", "value": "nan"})",
         [](const QVariant &v) { EXPECT_TRUE(std::isnan(v.toDouble())); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.result);
        const QByteArray injections = QByteArray(R"([{"operation": ")") + c.operation
                                    + R"(", "result": )" + c.result + "}]";
        SimulatedProvider provider(loggerBus(injections.constData()));
        auto adapter = provider.openAdapter();
        adapter->beginExclusive(true);
        // The search runs in each case, even when its answer is replaced, because
        // `getAddressAsString` fails until a device has been found. The attach below names the
        // address itself and so does not depend on an injected address.
        const QVariant found = adapter->findFirstDevice();
        auto logger = provider.newLoggerDevice();
        logger->attach(*adapter, QStringLiteral("5E000000123A4521"));
        const auto state = logger->readRecordingState();
        const auto log = logger->getSampleLog(*state);
        // The calls are wrapped in lambdas so that only the one under test is made. The search is
        // the exception: it has already run, and its stored answer is handed on.
        const std::pair<const char *, std::function<QVariant()>> answers[] = {
            {"findFirstDevice", [&] { return found; }},
            {"getAddressAsString", [&] { return adapter->getAddressAsString(); }},
            {"getRecordingStartMillis", [&] { return logger->getRecordingStartMillis(*state); }},
            {"getFirstSampleOffsetMillis", [&] { return logger->getFirstSampleOffsetMillis(*state); }},
            {"getSampleIntervalMinutes", [&] { return logger->getSampleIntervalMinutes(*state); }},
            {"getSize", [&] { return log->getSize(); }},
            {"getAt", [&] { return log->getAt(0); }},
            {"rawToCelsius", [&] { return logger->rawToCelsius(60); }},
        };
        for (const auto &[name, answer] : answers) {
            // Compares the characters; comparing the two `const char *` directly would compare
            // addresses.
            if (QLatin1String(name) == QLatin1String(c.operation))
                c.check(answer());
        }
    }
}

TEST(Injection, AnInjectedResultDoesNotHideAnHonestFailure)
{
    SimulatedProvider provider(loggerBus(R"([
        {"operation": "getAt", "result": 7},
        {"operation": "findFirstDevice", "result": true}])"));
    Download download(provider);
    // Index 9 is the last of the ten samples, so the injected 7 replaces the real 69. Index 10 is
    // outside the log and still fails, although the same injection matches it.
    EXPECT_EQ(download.log->getAt(9), QVariant(7));
    EXPECT_TRUE(failureOf([&] { download.log->getAt(10); }));

    auto second = provider.openAdapter();
    // Without exclusive use the search fails, injected answer or not.
    EXPECT_TRUE(failureOf([&] { second->findFirstDevice(); }));
}

TEST(Injection, CountsEveryCallIncludingFailedOnes)
{
    SimulatedProvider provider(loggerBus(R"([{"operation": "getSize", "call": 1, "fail": "x"}])"));
    Download download(provider);
    // The failed call is number 1, so the next one is number 2, no longer matches and gives the
    // real size. Both appear in the count below.
    EXPECT_TRUE(failureOf([&] { download.log->getSize(); }));
    EXPECT_EQ(download.log->getSize(), QVariant(10));
    EXPECT_EQ(provider.bus()->callCount(Operation::GetSize), 2);
    EXPECT_EQ(provider.bus()->callCount(Operation::NewLoggerDevice), 1);
}

} // namespace
} // namespace orvandel::devicesim
