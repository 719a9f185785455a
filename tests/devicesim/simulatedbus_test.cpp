/*
 * Checks that the simulated bus keeps the rules of adapters, loggers and sample logs, and that the
 * provider finds its bus. Most tests share a fixture with one bus of three devices and a provider
 * on it; `adapterOnLogger` and `attachedLogger` take a test through the usual order of claim,
 * search and attach. Exclusive use and the port belong to the bus, not to the adapter object, so
 * they outlast an adapter that is merely dropped. Misuse must end in a `DeviceAccessError` whose
 * text names the reason, which `expectFailure` looks for.
 */
#include "testbus.h"

#include "devicesim/simulatedprovider.h"

#include "platform/deviceaccesserror.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace orvandel::devicesim {
namespace {

using platform::BusAdapter;
using platform::DeviceAccessError;
using platform::LoggerDevice;
using testsupport::busFrom;

// A sensor of another family first, then two loggers.
const char *const twoLoggers = R"({"devices": [
    {"address": "AA0000000000AB10"},
    {"address": "5E000000123A4521", "recording": {
        "startMillis": "1700049600000", "firstSampleOffsetMillis": "300000",
        "intervalMinutes": 10, "samples": [123, 74, 81],
        "celsius": {"scale": 0.5, "offset": -40}}},
    {"address": "770000000000BC21", "recording": {"startMillis": "1000", "samples": [1]}}
]})";

// Expects `call` to fail with a text that contains `fragment`.
void expectFailure(const std::function<void()> &call, const char *fragment)
{
    // Calls that return normally reach `ADD_FAILURE`. Exceptions of another type are not caught
    // and fail the test by themselves. Only a fragment is compared, so the rest of the text may
    // change freely.
    try {
        call();
        ADD_FAILURE() << "no error; expected one with: " << fragment;
    } catch (const DeviceAccessError &error) {
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(fragment)))
            << error.what() << "\nexpected: " << fragment;
    }
}

class SimulatedBusTest : public ::testing::Test
{
protected:
    // Must be declared before `provider`, which is built from it. Each test gets its own bus, so
    // call counts start at zero and the first adapter is number 1.
    std::shared_ptr<SimulatedBus> bus = busFrom(twoLoggers);
    SimulatedProvider provider{bus};

    // An adapter in exclusive use that has found the first logger.
    std::unique_ptr<BusAdapter> adapterOnLogger()
    {
        auto adapter = provider.openAdapter();
        // Set before the search, because the first device on the bus is of family 16 and would
        // otherwise be the one found.
        adapter->targetFamily(33);
        adapter->beginExclusive(true);
        adapter->Reset();
        adapter->setSearchAllDevices();
        EXPECT_EQ(adapter->findFirstDevice(), QVariant(true));
        return adapter;
    }

    std::unique_ptr<LoggerDevice> attachedLogger(BusAdapter &adapter)
    {
        auto logger = provider.newLoggerDevice();
        // Attaches to whatever the adapter found last, so the adapter must have made a successful
        // search.
        logger->attach(adapter, adapter.getAddressAsString().toString());
        return logger;
    }
};

TEST_F(SimulatedBusTest, ADownloadReadsTheFirstLoggerAndGivesTheAdapterBack)
{
    auto adapter = adapterOnLogger();
    EXPECT_EQ(adapter->getAddressAsString(), QVariant(QStringLiteral("5E000000123A4521")));
    auto logger = attachedLogger(*adapter);
    const auto state = logger->readRecordingState();
    EXPECT_EQ(logger->getRecordingStartMillis(*state), QVariant(QStringLiteral("1700049600000")));
    EXPECT_EQ(logger->getFirstSampleOffsetMillis(*state), QVariant(QStringLiteral("300000")));
    EXPECT_EQ(logger->getSampleIntervalMinutes(*state), QVariant(10));
    const auto log = logger->getSampleLog(*state);
    EXPECT_EQ(log->getSize(), QVariant(3));
    // Scale 0.5 and offset -40 applied to the raw values: 123 * 0.5 - 40 = 21.5, 74 * 0.5 - 40 =
    // -3 and 81 * 0.5 - 40 = 0.5.
    const double celsius[] = {21.5, -3.0, 0.5};
    for (qint64 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QVariant raw = log->getAt(i);
        // Pins the type as well as the value: samples come as int, temperatures as double.
        EXPECT_EQ(raw.userType(), QMetaType::Int);
        const QVariant value = logger->rawToCelsius(raw.toInt());
        EXPECT_EQ(value.userType(), QMetaType::Double);
        EXPECT_DOUBLE_EQ(value.toDouble(), celsius[i]);
    }

    // Giving the adapter back takes two steps. Ending exclusive use alone does not release it;
    // `adapterReleased` turns true only once the port is free too.
    EXPECT_TRUE(bus->isExclusiveHeld());
    EXPECT_FALSE(bus->isPortFree());
    adapter->endExclusive();
    EXPECT_FALSE(bus->isExclusiveHeld());
    EXPECT_FALSE(bus->adapterReleased());
    adapter->freePort();
    EXPECT_TRUE(bus->isPortFree());
    EXPECT_TRUE(bus->adapterReleased());
}

TEST_F(SimulatedBusTest, SearchSkipsOtherFamiliesAndFollowsTheTarget)
{
    auto adapter = provider.openAdapter();
    adapter->beginExclusive(true);
    // Without a target the first device of any family answers.
    EXPECT_EQ(adapter->findFirstDevice(), QVariant(true));
    EXPECT_EQ(adapter->getAddressAsString(), QVariant(QStringLiteral("AA0000000000AB10")));
    adapter->targetFamily(33);
    EXPECT_EQ(adapter->findFirstDevice(), QVariant(true));
    EXPECT_EQ(adapter->getAddressAsString(), QVariant(QStringLiteral("5E000000123A4521")));
    adapter->targetFamily(40);
    // No device here is of family 40. The failed search also forgets the logger found before, so
    // the address below is refused instead of being the old one.
    EXPECT_EQ(adapter->findFirstDevice(), QVariant(false));
    expectFailure([&] { adapter->getAddressAsString(); }, "no device has been found");
}

TEST(SimulatedBus, BusesWithoutALoggerAnswerFalse)
{
    // The first description lists no devices at all, the second only devices of other families.
    // Both are an ordinary answer of false, not an error.
    for (const char *json : {R"({})", R"({"devices": [{"family": 16}, {"family": 40}]})"}) {
        SCOPED_TRACE(json);
        SimulatedProvider provider(busFrom(json));
        auto adapter = provider.openAdapter();
        adapter->targetFamily(33);
        adapter->beginExclusive(true);
        EXPECT_EQ(adapter->findFirstDevice(), QVariant(false));
    }
}

TEST_F(SimulatedBusTest, ExclusiveUseIsHeldUntilEndedAndRefusesASecondClaim)
{
    auto first = provider.openAdapter();
    auto second = provider.openAdapter();
    first->beginExclusive(true);
    // Adapters are numbered from 1 in the order they are opened, so the text names the holder. The
    // next line shows that the holder cannot claim a second time either.
    expectFailure([&] { second->beginExclusive(true); }, "in exclusive use by another port (adapter 1)");
    expectFailure([&] { first->beginExclusive(true); }, "already in exclusive use");
    // An adapter can end only its own claim. If this succeeded, `second` could take the bus away
    // from `first`.
    expectFailure([&] { second->endExclusive(); }, "not in exclusive use through this port");
    expectFailure([&] { second->Reset(); }, "Reset: the adapter is not in exclusive use");
    expectFailure([&] { second->findFirstDevice(); }, "findFirstDevice: the adapter is not in exclusive use");

    first->endExclusive();
    expectFailure([&] { first->endExclusive(); }, "not in exclusive use through this port");
    // The refused attempts have left `second` usable: once the claim is ended it can take over, as
    // adapter 2.
    EXPECT_NO_THROW(second->beginExclusive(true));
    EXPECT_TRUE(bus->holdsExclusive(2));
}

TEST_F(SimulatedBusTest, FreeingThePortEndsExclusiveUseAndEveryLaterCall)
{
    auto adapter = provider.openAdapter();
    adapter->beginExclusive(true);
    // Called without `endExclusive` first: freeing the port ends the claim as well, so the adapter
    // counts as released.
    adapter->freePort();
    EXPECT_TRUE(bus->adapterReleased());

    // Freeing the port a second time is refused like the other calls; it is not quietly ignored.
    const std::pair<const char *, std::function<void()>> calls[] = {
        {"targetFamily", [&] { adapter->targetFamily(33); }},
        {"beginExclusive", [&] { adapter->beginExclusive(true); }},
        {"Reset", [&] { adapter->Reset(); }},
        {"setSearchAllDevices", [&] { adapter->setSearchAllDevices(); }},
        {"findFirstDevice", [&] { adapter->findFirstDevice(); }},
        {"getAddressAsString", [&] { adapter->getAddressAsString(); }},
        {"endExclusive", [&] { adapter->endExclusive(); }},
        {"freePort", [&] { adapter->freePort(); }},
    };
    for (const auto &[name, call] : calls) {
        SCOPED_TRACE(name);
        expectFailure(call, "the adapter's port has been freed");
    }
}

TEST_F(SimulatedBusTest, AnAdapterDroppedWithoutFreePortKeepsThePort)
{
    {
        auto adapter = provider.openAdapter();
        adapter->beginExclusive(true);
        // Exclusive use is ended properly, so the missing `freePort` is the only reason why the
        // adapter does not count as released below.
        adapter->endExclusive();
    }
    EXPECT_FALSE(bus->isPortFree());
    EXPECT_FALSE(bus->adapterReleased());
}

TEST_F(SimulatedBusTest, StateCarriesOverToTheNextAdapterOfTheProvider)
{
    {
        auto adapter = provider.openAdapter();
        adapter->beginExclusive(true);
        // Dropped while in exclusive use: the next download meets it.
    }
    auto next = provider.openAdapter();
    expectFailure([&] { next->beginExclusive(true); }, "in exclusive use by another port (adapter 1)");
    // Both counts cover the two adapters, and the refused `beginExclusive` is counted too.
    EXPECT_EQ(bus->callCount(Operation::OpenAdapter), 2);
    EXPECT_EQ(bus->callCount(Operation::BeginExclusive), 2);
}

TEST_F(SimulatedBusTest, TargetFamilyRefusesWhatIsNoFamilyCode)
{
    auto adapter = provider.openAdapter();
    // The nearest values on either side of what fits in one byte, 0 to 255.
    for (const qint16 family : {qint16(-1), qint16(256)}) {
        SCOPED_TRACE(family);
        expectFailure([&] { adapter->targetFamily(family); }, "is no family code");
    }
}

TEST_F(SimulatedBusTest, ALoggerFailsEveryCallButAttachUntilAttached)
{
    auto adapter = adapterOnLogger();
    auto attached = attachedLogger(*adapter);
    // The state comes from a logger that is attached, so the missing attachment of `logger` is the
    // only thing that can make the calls below fail.
    const auto state = attached->readRecordingState();
    auto logger = provider.newLoggerDevice();

    const std::pair<const char *, std::function<void()>> calls[] = {
        {"readRecordingState", [&] { logger->readRecordingState(); }},
        {"getRecordingStartMillis", [&] { logger->getRecordingStartMillis(*state); }},
        {"getFirstSampleOffsetMillis", [&] { logger->getFirstSampleOffsetMillis(*state); }},
        {"getSampleIntervalMinutes", [&] { logger->getSampleIntervalMinutes(*state); }},
        {"getSampleLog", [&] { logger->getSampleLog(*state); }},
        {"rawToCelsius", [&] { logger->rawToCelsius(1); }},
    };
    for (const auto &[name, call] : calls) {
        SCOPED_TRACE(name);
        expectFailure(call, "the device has not been attached");
    }
}

TEST_F(SimulatedBusTest, AttachRefusesUnknownAddressesAndDevicesThatAreNoLoggers)
{
    auto adapter = adapterOnLogger();
    auto logger = provider.newLoggerDevice();
    expectFailure([&] { logger->attach(*adapter, QStringLiteral("0000000000000021")); },
                  "no device with the address \"0000000000000021\"");
    expectFailure([&] { logger->attach(*adapter, QStringLiteral("AA0000000000AB10")); },
                  "AA0000000000AB10 (family 16) is not a temperature logger");

    // Built from the same description, so the address exists there too. The attach is refused
    // because the adapter is on another bus, not because the device is unknown.
    SimulatedProvider otherProvider(busFrom(twoLoggers));
    auto foreignAdapter = otherProvider.openAdapter();
    expectFailure([&] { logger->attach(*foreignAdapter, QStringLiteral("5E000000123A4521")); },
                  "the adapter belongs to another bus");

    // Addresses are hexadecimal: case does not matter.
    EXPECT_NO_THROW(logger->attach(*adapter, QStringLiteral("5e000000123a4521")));
}

TEST_F(SimulatedBusTest, ReadingTheRecordingNeedsTheAdaptersExclusiveUse)
{
    auto adapter = adapterOnLogger();
    auto logger = attachedLogger(*adapter);
    adapter->endExclusive();
    // The attachment outlasts the claim, but reading does not work without it. After `freePort`
    // the reason given changes to the freed port.
    expectFailure([&] { logger->readRecordingState(); }, "readRecordingState: the adapter is not in exclusive use");
    adapter->freePort();
    expectFailure([&] { logger->readRecordingState(); }, "readRecordingState: the adapter's port has been freed");
}

TEST_F(SimulatedBusTest, TheLogAnswersFromTheRecordingAsReadAndChecksItsIndexes)
{
    auto adapter = adapterOnLogger();
    auto logger = attachedLogger(*adapter);
    const auto state = logger->readRecordingState();
    const auto log = logger->getSampleLog(*state);
    adapter->endExclusive();
    // The log was opened while the adapter was held and goes on answering after it is given back.
    adapter->freePort();

    EXPECT_EQ(log->getAt(2), QVariant(81));
    // The last index is 2 to the power of 40, whose lower 32 bits are all zero. Cut down to an int
    // it would become index 0 and be answered.
    for (const qint64 index : {qint64(-1), qint64(3), qint64(1) << 40}) {
        SCOPED_TRACE(index);
        expectFailure([&] { log->getAt(index); }, "the log holds 3 samples (indexes 0 to 2)");
    }
}

TEST_F(SimulatedBusTest, ARecordingStateOfAnotherDeviceIsRefused)
{
    auto adapter = adapterOnLogger();
    auto first = attachedLogger(*adapter);
    auto second = provider.newLoggerDevice();
    // Attaching by address works for a device other than the one the adapter found last, so one
    // adapter can serve both loggers.
    second->attach(*adapter, QStringLiteral("770000000000BC21"));
    const auto secondState = second->readRecordingState();
    expectFailure([&] { first->getSampleLog(*secondState); },
                  "getSampleLog: the recording state was read from another device (770000000000BC21)");
}

TEST(SimulatedProvider, ReadsTheNamedFileAtOpenAdapterAndAgainAfterAFailure)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bus.json"));
    const testsupport::ScopedEnvironment environment(SimulatedProvider::busVariable, path.toLocal8Bit());

    // The file does not exist yet. Making the provider reports nothing and leaves the bus null;
    // the failure comes from `openAdapter`, which quotes the path.
    const auto provider = SimulatedProvider::fromEnvironment(QDateTime::currentDateTimeUtc());
    EXPECT_EQ(provider->bus(), nullptr);
    expectFailure([&] { provider->openAdapter(); },
                  QStringLiteral("\"%1\" cannot be read").arg(path).toUtf8().constData());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"devices": [{"family": 16}]})");
    file.close();
    // The same provider tries the file again, so a failed reading is not remembered. The variable
    // must stay set until the end of the test, hence the scoped object above.
    auto adapter = provider->openAdapter();
    ASSERT_NE(provider->bus(), nullptr);
    EXPECT_EQ(provider->bus()->devices().size(), 1u);
}

TEST(SimulatedProvider, WithoutANamedFileSimulatesTheBuiltInBus)
{
    for (const QByteArray &value : {QByteArray(), QByteArray("")}) {
        SCOPED_TRACE(value.isNull() ? "unset" : "empty");
        const testsupport::ScopedEnvironment environment(SimulatedProvider::busVariable, value);
        const auto provider = SimulatedProvider::fromEnvironment(QDateTime::currentDateTimeUtc());
        // Unlike with a named file, the bus is there at once, before any `openAdapter`.
        ASSERT_NE(provider->bus(), nullptr);
        ASSERT_EQ(provider->bus()->devices().size(), 1u);
        EXPECT_EQ(provider->bus()->devices()[0].family, loggerFamily);
    }
}

} // namespace
} // namespace orvandel::devicesim
