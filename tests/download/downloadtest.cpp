/*
 * Runs the download against strict mocks and checks its result, its error texts and the progress
 * it publishes. A `DeviceScript` says what the device answers and a `Stop` where the run ends;
 * `expectRun` turns the two into one ordered list of expected calls, and the test then calls
 * `runDownload`. Expectations have to be set first, as the mocks pass into the hands of the code
 * under test during the run. After almost every ending, the two calls that give the adapter back
 * are expected too. The parameterised suites go through the steps and through many forms of
 * answers.
 */
#include "mockdevice.h"
#include "tests/support/scopeddefaultlocale.h"
#include "tests/support/scopedtimezone.h"

#include "log/displaytexts.h"
#include "download/download.h"
#include "log/instantrange.h"
#include "platform/deviceaccesserror.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvandel::download {
namespace {

using log::generalDateText;
using log::kLatestSecsSinceEpoch;
using log::TemperatureLog;
using platform::BusAdapter;
using platform::DeviceAccessError;
using platform::LoggerDevice;
using platform::RecordingState;
using platform::SampleLog;
using testsupport::FakeRecordingState;
using testsupport::MockBusAdapter;
using testsupport::MockDeviceAccessProvider;
using testsupport::MockLoggerDevice;
using testsupport::MockSampleLog;
using testsupport::ScopedDefaultLocale;
using testsupport::ScopedTimeZone;
using ::testing::InSequence;
using ::testing::MockFunction;
using ::testing::Ref;
using ::testing::Return;
using ::testing::StrictMock;
using ::testing::Throw;

// The text of the device errors the mocks throw. Tests build their expected messages around it.
const QString kComponentText = QStringLiteral("the bus is short-circuited");

// 2024-03-05 12:00:00 UTC.
constexpr qint64 kRecordingStartSecs = 1709640000;

// What the mock component answers in one run, by default a logger with three
// samples taken at 12:05, 12:15 and 12:25 UTC.
struct DeviceScript
{
    // What the search answers, in whatever form a test wants to try. `loggerFound` says separately
    // how the run must take it, so the fixture does not interpret the answer itself and cannot
    // repeat a mistake of the code under test.
    QVariant found = true;
    bool loggerFound = true;
    QVariant address = QStringLiteral("5F0000001A2B3C21");
    // `kRecordingStartSecs` in milliseconds. With the offset of 300 seconds and steps of 10
    // minutes this gives the three times named above.
    QVariant startMillis = QStringLiteral("1709640000000");
    QVariant offsetMillis = QStringLiteral("300000");
    QVariant intervalMinutes = 10;
    // One entry for each time the size is asked. A run with samples asks three times and the
    // answers must agree; an empty log is asked once.
    std::vector<QVariant> sizes{3, 3, 3};
    // Paired by index with `celsius`, which needs at least as many entries.
    std::vector<QVariant> raws{100, 200, 300};
    std::vector<QVariant> celsius{21.5, -3.0, 0.5};
};

// Where a run ends: the step that throws, or that gives `answer` instead.
// Steps are named by operation; getSize by the time it is asked ("getSize#2"),
// getAt and rawToCelsius by their argument; "showMessage" is the caller's.
struct Stop
{
    // Left empty it names no step, and the run goes through to its end.
    std::string at;
    // Without a value the step throws. An invalid QVariant is a value here: it stands for a device
    // that answers with nothing.
    std::optional<QVariant> answer = std::nullopt;
    bool givesNothing = false; // a step that hands out an object gives none
    // The step answers as usual, and a cancel request comes while it runs.
    bool cancel = false;
};

// Ownership passes to the code under test; the fixture's references stay
// usable for setting expectations until it lets the object go.
template<typename Interface, typename Mock>
auto handOver(std::unique_ptr<Mock> &owned)
{
    // Captures the pointer by reference, so the object changes hands when the mocked call is made,
    // not when the expectation is set. It also keeps the lambda copyable. A second call would hand
    // out a null pointer.
    return [&owned] { return std::unique_ptr<Interface>(std::move(owned)); };
}

// Every test sets the whole call sequence a run must make; the mocks are
// strict, so a call out of order, an extra call or a missing one fails it.
class DownloadRun : public ::testing::Test
{
protected:
    DownloadResult runDownload(RunControl *control = nullptr)
    {
        // Without `control` the run has nowhere to publish to: `m_seen` then holds only the
        // untouched state of `m_control`, and a cancel requested there has no effect. Tests about
        // progress or cancelling must pass `&m_control`.
        return download(m_provider, m_showMessage.AsStdFunction(), control);
    }

    // `failingGiveBack` names give-back steps that throw; the run goes on
    // with the other one regardless.
    void expectRun(const DeviceScript &script, Stop stop = {},
                   std::set<std::string> failingGiveBack = {})
    {
        // Must come before the first expectation, because the step helpers compare with it while
        // they set theirs.
        m_stop = std::move(stop);
        // Puts all expectations made while it lives into one sequence, including those made in
        // `expectSearch` and `expectLogger`.
        InSequence order;
        const bool opened = objectStep("openAdapter", EXPECT_CALL(m_provider, openAdapter()),
                                       handOver<BusAdapter>(m_adapterOwned));
        // When opening throws or gives nothing, no further call may follow. When a cancel comes
        // during it, the adapter does exist: the search is left out, but the two give-back calls
        // are still expected.
        if (!opened && !m_stop.cancel)
            return; // no adapter to give back
        if (opened)
            expectSearch(script);
        // Both calls are expected whatever happened before and whether or not the other one
        // throws. A throwing step is not observed, so it leaves no entry in `m_seen`.
        const auto giveBackStep = [&](const std::string &step, auto &expectation) {
            if ((step == m_stop.at && !m_stop.cancel) || failingGiveBack.count(step))
                expectation.WillOnce(Throw(DeviceAccessError(kComponentText)));
            else
                expectation.WillOnce([this, step] { observe(step); });
        };
        giveBackStep("endExclusive", EXPECT_CALL(m_adapter, endExclusive()));
        giveBackStep("freePort", EXPECT_CALL(m_adapter, freePort()));
    }

    StrictMock<MockDeviceAccessProvider> m_provider;
    StrictMock<MockFunction<void(const QString &)>> m_showMessage;
    RunControl m_control;
    // The progress a watcher saw while each step was in progress.
    std::map<std::string, RunProgress> m_seen;

private:
    void observe(const std::string &step)
    {
        // Runs inside the mocked call, before it returns, so the progress does not yet count this
        // call. The snapshot is taken before the cancel is requested.
        m_seen[step] = m_control.progress();
        if (m_stop.cancel && step == m_stop.at)
            m_control.requestCancel();
    }

    void expectSearch(const DeviceScript &script)
    {
        // The chain does more than work out a result: `&&` skips the `EXPECT_CALL`s after the step
        // that ends the run. With strict mocks, a call without an expectation fails the test, and
        // that is how "nothing more is called" gets checked.
        const bool searched = voidStep("targetFamily", EXPECT_CALL(m_adapter, targetFamily(33)))
                && voidStep("beginExclusive", EXPECT_CALL(m_adapter, beginExclusive(true)))
                && voidStep("Reset", EXPECT_CALL(m_adapter, Reset()))
                && voidStep("setSearchAllDevices", EXPECT_CALL(m_adapter, setSearchAllDevices()))
                && answerStep("findFirstDevice", EXPECT_CALL(m_adapter, findFirstDevice()),
                              script.found);
        if (!searched)
            return;
        if (script.loggerFound) {
            expectLogger(script);
            return;
        }
        // Set here, so in the sequence the message comes after the search and before the adapter
        // is given back. A cancel during the search returns above, and then no message is allowed.
        auto &message = EXPECT_CALL(m_showMessage, Call(noDeviceMessage()));
        if (m_stop.at == "showMessage")
            message.WillOnce(Throw(std::runtime_error("the window is gone")));
        else
            message.WillOnce(Return());
    }

    void expectLogger(const DeviceScript &script)
    {
        // `Ref` compares addresses. It needs references of the interface types that the mocked
        // methods take, hence these two names for the mocks.
        BusAdapter &adapter = m_adapter;
        const RecordingState &state = m_state;
        const bool recordingRead =
                objectStep("newLoggerDevice", EXPECT_CALL(m_provider, newLoggerDevice()),
                           handOver<LoggerDevice>(m_deviceOwned))
                && answerStep("getAddressAsString", EXPECT_CALL(m_adapter, getAddressAsString()),
                              script.address)
                && voidStep("attach",
                            EXPECT_CALL(m_device, attach(Ref(adapter),
                                                         script.address.toString())))
                && objectStep("readRecordingState", EXPECT_CALL(m_device, readRecordingState()),
                              handOver<RecordingState>(m_stateOwned))
                && answerStep("getRecordingStartMillis",
                              EXPECT_CALL(m_device, getRecordingStartMillis(Ref(state))),
                              script.startMillis)
                && answerStep("getFirstSampleOffsetMillis",
                              EXPECT_CALL(m_device, getFirstSampleOffsetMillis(Ref(state))),
                              script.offsetMillis)
                && answerStep("getSampleIntervalMinutes",
                              EXPECT_CALL(m_device, getSampleIntervalMinutes(Ref(state))),
                              script.intervalMinutes)
                && objectStep("getSampleLog", EXPECT_CALL(m_device, getSampleLog(Ref(state))),
                              handOver<SampleLog>(m_logOwned));
        // Reached when one of the steps above ended the run. Only the give-back calls are then
        // expected, and `expectRun` adds those.
        if (!recordingRead)
            return;
        for (size_t n = 0; n < script.sizes.size(); ++n) {
            // Counted from 1, so the third time is "getSize#3". A wrong first size ends the run at
            // once, while a disagreement is noticed only after the third.
            if (!answerStep("getSize#" + std::to_string(n + 1), EXPECT_CALL(m_log, getSize()),
                            script.sizes[n]))
                return;
        }
        for (size_t i = 0; i < script.raws.size(); ++i) {
            // Samples are read one at a time, each converted before the next is fetched: getAt(0),
            // rawToCelsius(100), getAt(1) and so on.
            if (!answerStep("getAt(" + std::to_string(i) + ')', EXPECT_CALL(m_log, getAt(qint64(i))),
                            script.raws[i]))
                return;
            // The script may hold the raw value as text or as a real number. The conversion must
            // be asked for the whole number, so "100" leads to the step "rawToCelsius(100)".
            const int raw = script.raws[i].toInt();
            if (!answerStep("rawToCelsius(" + std::to_string(raw) + ')',
                            EXPECT_CALL(m_device, rawToCelsius(raw)), script.celsius[i]))
                return;
        }
    }

    // Each step returns whether the run goes on after it.
    template<typename Expectation>
    bool voidStep(const std::string &step, Expectation &expectation)
    {
        // There are three outcomes. An ordinary step is observed and the run goes on. A step
        // during which a cancel comes is observed too, but returns false, as nothing may follow
        // it. A failing step throws and returns false.
        if (step != m_stop.at || m_stop.cancel) {
            expectation.WillOnce([this, step] { observe(step); });
            return step != m_stop.at;
        }
        expectation.WillOnce(Throw(DeviceAccessError(kComponentText)));
        return false;
    }

    template<typename Expectation>
    bool answerStep(const std::string &step, Expectation &expectation, const QVariant &answer)
    {
        if (step != m_stop.at || m_stop.cancel) {
            // The answer is captured by value. Tests pass `DeviceScript{}` as a temporary, which
            // is gone by the time the run makes the call.
            expectation.WillOnce([this, step, answer] {
                observe(step);
                return answer;
            });
            return step != m_stop.at;
        }
        // The replaced answer is returned without being observed. The code under test must find it
        // unusable and stop, so false is returned as for a throw.
        if (m_stop.answer)
            expectation.WillOnce(Return(*m_stop.answer));
        else
            expectation.WillOnce(Throw(DeviceAccessError(kComponentText)));
        return false;
    }

    template<typename Expectation, typename HandOver>
    bool objectStep(const std::string &step, Expectation &expectation, HandOver handOver)
    {
        if (step != m_stop.at || m_stop.cancel) {
            expectation.WillOnce([this, step, handOver] {
                observe(step);
                return handOver();
            });
            return step != m_stop.at;
        }
        using Object = decltype(handOver());
        // `Object` is the unique_ptr type the operation returns, so a default one is null: the
        // call succeeds but hands out nothing.
        if (m_stop.givesNothing)
            expectation.WillOnce([] { return Object(); });
        else
            expectation.WillOnce(Throw(DeviceAccessError(kComponentText)));
        return false;
    }

    // Objects that the run did not ask for stay here and are destroyed with the fixture. Those
    // handed over are destroyed by the code under test, and that is when Google Mock reports calls
    // that are still missing.
    std::unique_ptr<StrictMock<MockBusAdapter>> m_adapterOwned =
            std::make_unique<StrictMock<MockBusAdapter>>();
    std::unique_ptr<StrictMock<MockLoggerDevice>> m_deviceOwned =
            std::make_unique<StrictMock<MockLoggerDevice>>();
    std::unique_ptr<FakeRecordingState> m_stateOwned = std::make_unique<FakeRecordingState>();
    std::unique_ptr<StrictMock<MockSampleLog>> m_logOwned =
            std::make_unique<StrictMock<MockSampleLog>>();

protected:
    // Bound while the fixture still owns the objects, so these must be declared after the owning
    // pointers. Once a run has taken an object and destroyed it, the reference is no longer valid;
    // set expectations before the run only.
    StrictMock<MockBusAdapter> &m_adapter = *m_adapterOwned;
    StrictMock<MockLoggerDevice> &m_device = *m_deviceOwned;
    FakeRecordingState &m_state = *m_stateOwned;
    StrictMock<MockSampleLog> &m_log = *m_logOwned;

private:
    Stop m_stop;
    // Fixes the default locale for the length of a test, so texts that depend on it do not vary
    // with the machine.
    ScopedDefaultLocale m_locale{QLocale(QLocale::English, QLocale::UnitedStates)};
};

// Google Test does not accept characters such as '#' or brackets in parameter names. "getSize#1"
// becomes "getSize1" and "rawToCelsius(100)" becomes "rawToCelsius100". Names must stay different
// from each other after this.
std::string testName(const std::string &text)
{
    std::string name;
    for (char c : text) {
        // The cast is needed because `std::isalnum` is undefined for negative values, which a
        // plain char may have.
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    }
    return name;
}

TEST_F(DownloadRun, ReadsEverySampleOfTheFoundLogger)
{
    expectRun(DeviceScript{});

    const DownloadResult result = runDownload();

    EXPECT_EQ(result.error, QString());
    EXPECT_FALSE(result.noDevice);
    ASSERT_TRUE(result.log.has_value());
    const TemperatureLog &log = *result.log;
    // An assertion, because the loop below takes its bounds from the log and reads arrays of
    // three.
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log.deviceAddress(), QStringLiteral("5F0000001A2B3C21"));
    // Set only after the run: the zone matters for `localTimeAt`, while the log's seconds since
    // the epoch do not depend on it.
    const ScopedTimeZone utc("UTC");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString expectedTimes[] = {QStringLiteral("3/5/24 12:05:00 PM"),
                                     QStringLiteral("3/5/24 12:15:00 PM"),
                                     QStringLiteral("3/5/24 12:25:00 PM")};
    const double expectedCelsius[] = {21.5, -3.0, 0.5};
    for (qsizetype k = 0; k < log.size(); ++k) {
        SCOPED_TRACE(k);
        // Gives 1709640300, 1709640900 and 1709641500. The multiplier is the interval of 10
        // minutes in seconds.
        EXPECT_EQ(log.secsSinceEpochAt(k), kRecordingStartSecs + 300 + 600 * k);
        EXPECT_EQ(generalDateText(log.localTimeAt(k), english), expectedTimes[k]);
        EXPECT_EQ(log.celsiusAt(k), expectedCelsius[k]);
    }
}

TEST_F(DownloadRun, EmptyLogAsksTheSizeOnceAndGivesAnEmptyLogOfTheLogger)
{
    DeviceScript script;
    // With one size and no raw values in the script, a second `getSize` or any `getAt` would be an
    // unexpected call.
    script.sizes = {0};
    script.raws.clear();
    expectRun(script);

    const DownloadResult result = runDownload();

    EXPECT_EQ(result.error, QString());
    EXPECT_FALSE(result.noDevice);
    ASSERT_TRUE(result.log.has_value());
    EXPECT_TRUE(result.log->isEmpty());
    EXPECT_EQ(result.log->deviceAddress(), QStringLiteral("5F0000001A2B3C21"));
    // The log has no sample 0, yet it still answers with the time its first sample would have.
    // Start and interval are kept even when there are no samples.
    EXPECT_EQ(result.log->secsSinceEpochAt(0), kRecordingStartSecs + 300);
    EXPECT_EQ(result.log->intervalSecs(), 600);
}

TEST_F(DownloadRun, FailureOfTheCallersMessageStillGivesTheAdapterBack)
{
    DeviceScript script;
    // Both are needed: the first is what the device says, the second makes the fixture expect the
    // message instead of a logger.
    script.found = false;
    script.loggerFound = false;
    expectRun(script, Stop{"showMessage"});

    // The caller's exception is not turned into an error text. It leaves the run as it is, but
    // only after both give-back calls, which the sequence still requires.
    EXPECT_THROW(runDownload(), std::runtime_error);
}

// Every form in which a component may say that nothing answered.
class NoLoggerAnswers : public DownloadRun, public ::testing::WithParamInterface<QVariant>
{
};

TEST_P(NoLoggerAnswers, ShowsTheMessageBeforeGivingTheAdapterBack)
{
    DeviceScript script;
    script.found = GetParam();
    script.loggerFound = false;
    // The message must come once, after the search and before `endExclusive`; the order set by
    // `expectRun` checks it.
    expectRun(script);

    const DownloadResult result = runDownload();

    EXPECT_TRUE(result.noDevice);
    EXPECT_FALSE(result.log.has_value());
    EXPECT_EQ(result.error, QString());
}

// An answer without a value counts as "nothing found" here, though the same answer for the address
// or the start is an error. Text is read as a truth value, regardless of case, or as a number.
INSTANTIATE_TEST_SUITE_P(Answers, NoLoggerAnswers,
                         ::testing::Values(QVariant(false), QVariant(), QVariant::fromValue(nullptr),
                                           QVariant(0), QVariant(0.0), QVariant(QStringLiteral("False")),
                                           QVariant(QStringLiteral("0"))));

TEST(NoDeviceMessage, IsTheUsersText)
{
    // The fixture compares with `noDeviceMessage()` itself, so a change of wording would show only
    // here.
    EXPECT_EQ(noDeviceMessage(), QStringLiteral("No Quillometer devices found"));
}

// The steps of a run that finds a logger with three samples, in order, and
// how error texts name each.
struct RunStep
{
    // The name the fixture uses, while `call` is what stands in brackets at the end of an error.
    // They differ where a step needs a number to be told apart, as "getSize#2" and "getSize", or
    // where the error shows an argument, as "targetFamily" and "targetFamily(33)".
    std::string step;
    QString call;
    // What the user reads the call as.
    QString action;
};

// Google Test finds this by argument-dependent lookup and prints the step's name for a failed
// case, in place of the bytes of the struct.
void PrintTo(const RunStep &value, std::ostream *out)
{
    *out << value.step;
}

std::vector<RunStep> runSteps()
{
    // The order must be that of the run: `CancelDuringStep` treats the last entry as the end of
    // the reading. Samples are counted from 0 in the calls and from 1 in the words for the user,
    // so getAt(0) is "Reading sample 1".
    return {
            {"openAdapter", QStringLiteral("openAdapter"), QStringLiteral("Opening the bus adapter")},
            {"targetFamily", QStringLiteral("targetFamily(33)"), QStringLiteral("Choosing the kind of device to look for")},
            {"beginExclusive", QStringLiteral("beginExclusive"), QStringLiteral("Taking sole use of the bus adapter")},
            {"Reset", QStringLiteral("Reset"), QStringLiteral("Resetting the bus")},
            {"setSearchAllDevices", QStringLiteral("setSearchAllDevices"), QStringLiteral("Preparing the search of the bus")},
            {"findFirstDevice", QStringLiteral("findFirstDevice"), QStringLiteral("Searching the bus for a logger")},
            {"newLoggerDevice", QStringLiteral("newLoggerDevice"), QStringLiteral("Preparing to talk to the logger")},
            {"getAddressAsString", QStringLiteral("getAddressAsString"), QStringLiteral("Reading the logger's address")},
            {"attach", QStringLiteral("attach"), QStringLiteral("Connecting to the logger")},
            {"readRecordingState", QStringLiteral("readRecordingState"), QStringLiteral("Reading the logger's recording")},
            {"getRecordingStartMillis", QStringLiteral("getRecordingStartMillis"), QStringLiteral("Reading when the recording started")},
            {"getFirstSampleOffsetMillis", QStringLiteral("getFirstSampleOffsetMillis"), QStringLiteral("Reading when the first sample was taken")},
            {"getSampleIntervalMinutes", QStringLiteral("getSampleIntervalMinutes"), QStringLiteral("Reading the sample interval")},
            {"getSampleLog", QStringLiteral("getSampleLog"), QStringLiteral("Opening the logger's samples")},
            {"getSize#1", QStringLiteral("getSize"), QStringLiteral("Reading the number of samples")},
            {"getSize#2", QStringLiteral("getSize"), QStringLiteral("Reading the number of samples")},
            {"getSize#3", QStringLiteral("getSize"), QStringLiteral("Reading the number of samples")},
            {"getAt(0)", QStringLiteral("getAt(0)"), QStringLiteral("Reading sample 1")},
            {"rawToCelsius(100)", QStringLiteral("rawToCelsius(100)"), QStringLiteral("Turning the raw value 100 into degrees Celsius")},
            {"getAt(1)", QStringLiteral("getAt(1)"), QStringLiteral("Reading sample 2")},
            {"rawToCelsius(200)", QStringLiteral("rawToCelsius(200)"), QStringLiteral("Turning the raw value 200 into degrees Celsius")},
            {"getAt(2)", QStringLiteral("getAt(2)"), QStringLiteral("Reading sample 3")},
            {"rawToCelsius(300)", QStringLiteral("rawToCelsius(300)"), QStringLiteral("Turning the raw value 300 into degrees Celsius")},
    };
}

class FailingOperation : public DownloadRun, public ::testing::WithParamInterface<RunStep>
{
};

TEST_P(FailingOperation, EndsTheRunThereAndGivesTheAdapterBack)
{
    // The default script applies up to the failing step. For "openAdapter" there is no adapter
    // yet, and then no give-back is expected.
    expectRun(DeviceScript{}, Stop{GetParam().step});

    const DownloadResult result = runDownload();

    EXPECT_FALSE(result.log.has_value());
    EXPECT_FALSE(result.noDevice);
    // For the step "Reset" this gives "Resetting the bus failed: the bus is short-circuited
    // (Reset)". It is the whole text: a clean give-back adds no line.
    EXPECT_EQ(result.error, QStringLiteral("%1 failed: %2 (%3)")
                                    .arg(GetParam().action, kComponentText, GetParam().call));
}

INSTANTIATE_TEST_SUITE_P(EachStep, FailingOperation, ::testing::ValuesIn(runSteps()),
                         [](const auto &info) { return testName(info.param.step); });

class MissingObject : public DownloadRun, public ::testing::WithParamInterface<RunStep>
{
};

TEST_P(MissingObject, EndsTheRunThereAndGivesTheAdapterBack)
{
    // The step returns a null pointer. The run must notice it before using the object and report
    // it like a failed call, with a text of its own.
    expectRun(DeviceScript{}, Stop{GetParam().step, std::nullopt, true});

    const DownloadResult result = runDownload();

    EXPECT_FALSE(result.log.has_value());
    // Uses the step's name in the brackets, which for these four operations is also the name of
    // the call. Their `call` is left empty.
    EXPECT_EQ(result.error.toStdString(), GetParam().action.toStdString()
                      + " failed: the device-access component gave nothing back. (" + GetParam().step + ")");
}

// A cancel request arriving while each step runs in turn: the strict
// sequence pins that no device call follows but the two that give the
// adapter back.
class CancelDuringStep : public DownloadRun, public ::testing::WithParamInterface<RunStep>
{
};

TEST_P(CancelDuringStep, StopsAfterItAndOnlyGivesTheAdapterBack)
{
    Stop stop{GetParam().step};
    // With this set the step is not a failing one: it answers as the script says, and the request
    // is made while it runs.
    stop.cancel = true;
    expectRun(DeviceScript{}, stop);

    const DownloadResult result = runDownload(&m_control);

    EXPECT_EQ(result.error, QString());
    EXPECT_FALSE(result.noDevice);
    // A cancelled run ends in the same stage as a complete one; whether it was cancelled is told
    // by the result alone.
    EXPECT_EQ(m_control.progress().stage, RunStage::Finished);
    // Compares with the end of the list, so the list must not gain a later step without this being
    // looked at again.
    if (GetParam().step == runSteps().back().step) {
        // The last sample's call had already begun: the log is whole.
        EXPECT_FALSE(result.cancelled);
        ASSERT_TRUE(result.log.has_value());
        EXPECT_EQ(result.log->size(), 3);
    } else {
        EXPECT_TRUE(result.cancelled);
        EXPECT_FALSE(result.log.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(EachStep, CancelDuringStep, ::testing::ValuesIn(runSteps()),
                         [](const auto &info) { return testName(info.param.step); });

TEST_F(DownloadRun, ACancelBeforeTheRunMakesNoCallAtAll)
{
    // There is no `expectRun` here, so even `openAdapter` would be an unexpected call.
    m_control.requestCancel();

    const DownloadResult result = runDownload(&m_control);

    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.error, QString());
    EXPECT_EQ(m_control.progress().stage, RunStage::Finished);
}

TEST_F(DownloadRun, ACancelWhileSearchingInVainShowsNoMessage)
{
    DeviceScript script;
    script.found = false;
    script.loggerFound = false;
    // The search itself answers that nothing was found, and the cancel comes while it runs. Both
    // facts are kept in the result, but the message is left out.
    Stop stop{"findFirstDevice"};
    stop.cancel = true;
    expectRun(script, stop);

    const DownloadResult result = runDownload(&m_control);

    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.noDevice);
    EXPECT_EQ(result.error, QString());
}

TEST_F(DownloadRun, ACancelledRunStillReportsAFailedGiveBack)
{
    Stop stop{"getAt(1)"};
    stop.cancel = true;
    // The samples read so far are given up, but the failed `freePort` is not: cancelling does not
    // count as an error, whereas an adapter that could not be given back does.
    expectRun(DeviceScript{}, stop, {"freePort"});

    const DownloadResult result = runDownload(&m_control);

    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.log.has_value());
    EXPECT_EQ(result.error, QStringLiteral("Giving the bus adapter back failed: %1 (freePort)").arg(kComponentText));
}

TEST_F(DownloadRun, PublishesItsStageCountsAndAnswersAsItGoes)
{
    expectRun(DeviceScript{});

    // The control has to be passed, or each snapshot in `m_seen` would be of an untouched
    // progress. An assertion, as the table below is meaningful only for a complete run.
    ASSERT_TRUE(runDownload(&m_control).log.has_value());

    // What a watcher sees while each step is in progress; answers counts the
    // calls that have returned before it.
    const struct
    {
        std::string step;
        RunStage stage;
        // Rises once a sample is read and converted: it is still 0 during rawToCelsius(100) and is
        // 2 during getAt(2).
        qint64 samplesRead;
        // Stays at -1 until all three sizes are in, and so differs from the 0 of an empty log.
        // During the third `getSize` it is still unknown.
        qint64 sampleCount;
        quint64 answers;
    } expected[] = {
            {"openAdapter", RunStage::SearchingBus, 0, -1, 0},
            {"findFirstDevice", RunStage::SearchingBus, 0, -1, 5},
            {"newLoggerDevice", RunStage::ReadingRecording, 0, -1, 6},
            {"getSize#3", RunStage::ReadingRecording, 0, -1, 16},
            {"getAt(0)", RunStage::ReadingSamples, 0, 3, 17},
            {"rawToCelsius(100)", RunStage::ReadingSamples, 0, 3, 18},
            {"getAt(2)", RunStage::ReadingSamples, 2, 3, 21},
            {"endExclusive", RunStage::GivingBack, 3, 3, 23},
            {"freePort", RunStage::GivingBack, 3, 3, 24},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.step);
        // An assertion, because `at` below throws for a step that was not observed.
        ASSERT_EQ(m_seen.count(e.step), 1u);
        const RunProgress &seen = m_seen.at(e.step);
        EXPECT_EQ(seen.stage, e.stage);
        EXPECT_EQ(seen.samplesRead, e.samplesRead);
        EXPECT_EQ(seen.sampleCount, e.sampleCount);
        EXPECT_EQ(seen.answers, e.answers);
    }
    const RunProgress after = m_control.progress();
    EXPECT_EQ(after.stage, RunStage::Finished);
    EXPECT_EQ(after.samplesRead, 3);
    // The 23 steps of `runSteps` and the two that give the adapter back.
    EXPECT_EQ(after.answers, 25u);
}

TEST_F(DownloadRun, AFailedCallCountsAsAnAnswerAndTheRunStillFinishes)
{
    expectRun(DeviceScript{}, Stop{"getAt(1)"});

    runDownload(&m_control);

    const RunProgress after = m_control.progress();
    EXPECT_EQ(after.stage, RunStage::Finished);
    // The first sample was read and converted before the failure. The count stays in the progress
    // although the failed run gives no log.
    EXPECT_EQ(after.samplesRead, 1);
    // 17 calls before getAt(0), getAt(0) and its rawToCelsius, the failed
    // getAt(1), and the two that give the adapter back.
    EXPECT_EQ(after.answers, 22u);
}

TEST_F(DownloadRun, AnEmptyLogTellsItsSizeOfNothing)
{
    DeviceScript script;
    script.sizes = {0};
    script.raws.clear();
    expectRun(script);

    runDownload(&m_control);

    // 0 means that the size is known and there is nothing to read; -1 would mean it has not been
    // learnt.
    EXPECT_EQ(m_control.progress().sampleCount, 0);
    EXPECT_EQ(m_control.progress().stage, RunStage::Finished);
}

// The four operations that hand out an object. The others answer with a value or with nothing, so
// a null pointer cannot come from them.
INSTANTIATE_TEST_SUITE_P(
        EachStep, MissingObject,
        ::testing::Values(RunStep{"openAdapter", {}, QStringLiteral("Opening the bus adapter")},
                          RunStep{"newLoggerDevice", {}, QStringLiteral("Preparing to talk to the logger")},
                          RunStep{"readRecordingState", {}, QStringLiteral("Reading the logger's recording")},
                          RunStep{"getSampleLog", {}, QStringLiteral("Opening the logger's samples")}),
        [](const auto &info) { return testName(info.param.step); });

struct GiveBackCase
{
    std::string name;
    // Names of give-back steps, passed to `expectRun` as they are. The run itself succeeds, so
    // `error` holds only what these steps add.
    std::set<std::string> failing;
    QString error;
};

void PrintTo(const GiveBackCase &value, std::ostream *out)
{
    *out << value.name;
}

class FailingGiveBack : public DownloadRun, public ::testing::WithParamInterface<GiveBackCase>
{
};

TEST_P(FailingGiveBack, TriesBothStepsAndKeepsTheLogRead)
{
    expectRun(DeviceScript{}, Stop{}, GetParam().failing);

    const DownloadResult result = runDownload();

    // A result can hold a log and an error at once. Callers must not take an error text to mean
    // that nothing was read.
    ASSERT_TRUE(result.log.has_value());
    EXPECT_EQ(result.log->size(), 3);
    EXPECT_EQ(result.error, GetParam().error);
}

// With both failing, each has a line of its own, in the order in which they were tried. A single
// `arg` fills both places marked %1.
INSTANTIATE_TEST_SUITE_P(
        Steps, FailingGiveBack,
        ::testing::Values(
                GiveBackCase{"EndExclusive", {"endExclusive"},
                             QStringLiteral("Ending sole use of the bus adapter failed: %1 (endExclusive)").arg(kComponentText)},
                GiveBackCase{"FreePort", {"freePort"},
                             QStringLiteral("Giving the bus adapter back failed: %1 (freePort)").arg(kComponentText)},
                GiveBackCase{"Both",
                             {"endExclusive", "freePort"},
                             QStringLiteral("Ending sole use of the bus adapter failed: %1 (endExclusive)\n"
                                            "Giving the bus adapter back failed: %1 (freePort)")
                                     .arg(kComponentText)}),
        [](const auto &info) { return info.param.name; });

class FailureBeforeExclusiveUse : public DownloadRun, public ::testing::WithParamInterface<RunStep>
{
};

// The run still tries to end exclusive use it never began, but that failing
// too is no second fault to report.
TEST_P(FailureBeforeExclusiveUse, ReportsOnlyWhyTheRunStopped)
{
    // `endExclusive` throws as well, yet the expected text has one line only. A failing `freePort`
    // is not left out in this way.
    expectRun(DeviceScript{}, Stop{GetParam().step}, {"endExclusive"});

    const DownloadResult result = runDownload();

    EXPECT_EQ(result.error, QStringLiteral("%1 failed: %2 (%3)")
                                    .arg(GetParam().action, kComponentText, GetParam().call));
}

// The two steps between opening the adapter and holding it. In both, exclusive use has not begun
// when the run stops.
INSTANTIATE_TEST_SUITE_P(Steps, FailureBeforeExclusiveUse,
                         ::testing::Values(RunStep{"targetFamily", QStringLiteral("targetFamily(33)"),
                                                   QStringLiteral("Choosing the kind of device to look for")},
                                           RunStep{"beginExclusive", QStringLiteral("beginExclusive"),
                                                   QStringLiteral("Taking sole use of the bus adapter")}),
                         [](const auto &info) { return testName(info.param.step); });

TEST_F(DownloadRun, ReportsAFailedRunAndAFailedGiveBackTogether)
{
    expectRun(DeviceScript{}, Stop{"readRecordingState"}, {"freePort"});

    const DownloadResult result = runDownload();

    EXPECT_FALSE(result.log.has_value());
    // The reason why the run stopped comes first and the give-back after it, joined by a line
    // break.
    EXPECT_EQ(result.error, QStringLiteral("Reading the logger's recording failed: %1 (readRecordingState)\n"
                                           "Giving the bus adapter back failed: %1 (freePort)")
                                    .arg(kComponentText));
}

TEST_F(DownloadRun, ReportsAFailedGiveBackAfterNoLoggerAnswered)
{
    DeviceScript script;
    script.found = false;
    script.loggerFound = false;
    // Exclusive use had been taken before the search, so here a failing `endExclusive` is
    // reported. The message to the user is still expected first.
    expectRun(script, Stop{}, {"endExclusive"});

    const DownloadResult result = runDownload();

    EXPECT_TRUE(result.noDevice);
    EXPECT_EQ(result.error,
              QStringLiteral("Ending sole use of the bus adapter failed: %1 (endExclusive)").arg(kComponentText));
}

// Answers the run cannot use: it stops right after the step that gave one.
struct UnusableAnswerCase
{
    std::string name;
    Stop stop;
    QString error;
    // Changes the script before the expectations are made, for cases in which the answer is bad
    // only together with others. By default it does nothing.
    std::function<void(DeviceScript &)> adjust = [](DeviceScript &) {};

void PrintTo(const UnusableAnswerCase &value, std::ostream *out)
{
    *out << value.name;
}
};

std::vector<UnusableAnswerCase> unusableAnswerCases()
{
    // The last second that can be shown, turned into milliseconds by adding three zeros as text.
    const QString latestMillis = QString::number(kLatestSecsSinceEpoch) + QStringLiteral("000");
    // Each stop names the step after which the fault must be noticed, which need not be the one
    // with the odd value: sizes are compared only after the third, so {3, 2, 3} stops at
    // "getSize#3". Errors about one answer end with the call in brackets; those about a
    // combination, such as start and offset together, name no call.
    return {
            {"FoundIsNoTruthValue",
             {"findFirstDevice", QStringLiteral("maybe")},
             QStringLiteral("Searching the bus for a logger failed: the answer is not a truth value: \"maybe\". (findFirstDevice)")},
            {"AddressMissing",
             {"getAddressAsString", QVariant()},
             QStringLiteral("Reading the logger's address failed: the answer holds no value. (getAddressAsString)")},
            {"StartNotMillis",
             {"getRecordingStartMillis", QStringLiteral("5x000")},
             QStringLiteral("Reading when the recording started failed: \"5x000\" is not a count of milliseconds. (getRecordingStartMillis)")},
            {"StartOnlyMillis",
             {"getRecordingStartMillis", QStringLiteral("000")},
             QStringLiteral("Reading when the recording started failed: \"000\" is not a count of milliseconds. (getRecordingStartMillis)")},
            {"StartBeyond64Bits",
             {"getRecordingStartMillis", QStringLiteral("99999999999999999999000")},
             QStringLiteral("Reading when the recording started failed: \"99999999999999999999000\" is a count of "
                            "milliseconds beyond the dates that can be shown. (getRecordingStartMillis)")},
            // Quoted as the device sent it, though no qint64 holds it.
            {"StartBeyondSigned64Bits",
             {"getRecordingStartMillis", qulonglong(18446744073709551615u)},
             QStringLiteral("Reading when the recording started failed: \"18446744073709551615\" is a count of "
                            "milliseconds beyond the dates that can be shown. (getRecordingStartMillis)")},
            {"StartNull",
             {"getRecordingStartMillis", QVariant::fromValue(nullptr)},
             QStringLiteral("Reading when the recording started failed: the answer holds no value. (getRecordingStartMillis)")},
            {"OffsetNotNumber",
             {"getFirstSampleOffsetMillis", QStringLiteral("soon")},
             QStringLiteral("Reading when the first sample was taken failed: the answer is not a number: \"soon\". (getFirstSampleOffsetMillis)")},
            {"OffsetInfinite",
             {"getFirstSampleOffsetMillis", std::numeric_limits<double>::infinity()},
             QStringLiteral("Reading when the first sample was taken failed: the answer is not a finite number: inf. (getFirstSampleOffsetMillis)")},
            {"OffsetBeyondDates",
             {"getFirstSampleOffsetMillis", 1e300},
             QStringLiteral("The first-sample offset of 1e+300 milliseconds puts the first sample "
                            "beyond the dates that can be shown.")},
            {"OffsetJustBeyondDates",
             {"getFirstSampleOffsetMillis", 1000},
             QStringLiteral("The first-sample offset of 1000 milliseconds puts the first sample "
                            "beyond the dates that can be shown."),
             [latestMillis](DeviceScript &script) { script.startMillis = latestMillis; }},
            // Within the dates by its seconds, beyond them by the sum's milliseconds.
            {"OffsetMillisecondsBeyondDates",
             {"getFirstSampleOffsetMillis", 500},
             QStringLiteral("The first-sample offset of 500 milliseconds puts the first sample "
                            "beyond the dates that can be shown."),
             [latestMillis](DeviceScript &script) {
                 // Turns the last three digits from 000 into 600. The start is still inside the
                 // last second that can be shown, but 600 + 500 = 1100 milliseconds reaches the
                 // next one.
                 script.startMillis = QString(latestMillis).replace(latestMillis.size() - 3, 3,
                                                                    QStringLiteral("600"));
             }},
            {"IntervalAbove16Bits",
             {"getSampleIntervalMinutes", 70000},
             QStringLiteral("Reading the sample interval failed: 70000 minutes is outside the range "
                            "-32768 to 32767. (getSampleIntervalMinutes)")},
            {"IntervalBelow16Bits",
             {"getSampleIntervalMinutes", QStringLiteral("-32769")},
             QStringLiteral("Reading the sample interval failed: -32769 minutes is outside the range "
                            "-32768 to 32767. (getSampleIntervalMinutes)")},
            {"IntervalNotNumber",
             {"getSampleIntervalMinutes", QStringLiteral("ten")},
             QStringLiteral("Reading the sample interval failed: the answer is not a whole number: \"ten\". (getSampleIntervalMinutes)")},
            {"SizeNegative",
             {"getSize#1", -1},
             QStringLiteral("Reading the number of samples failed: the answer is not a count of 0 or more: -1. (getSize)")},
            {"SizeFraction",
             {"getSize#1", 2.5},
             QStringLiteral("Reading the number of samples failed: the answer is not a count of 0 or more: 2.5. (getSize)")},
            {"SizeNotNumber",
             {"getSize#1", QStringLiteral("many")},
             QStringLiteral("Reading the number of samples failed: the answer is not a count: \"many\". (getSize)")},
            {"SizeChangesAtRowCount",
             {"getSize#3", 3},
             QStringLiteral("Reading the number of samples failed: the answers do not agree: 3, 2 and 3. (getSize)"),
             [](DeviceScript &script) { script.sizes = {3, 2, 3}; }},
            {"SizeChangesAtLoopBound",
             {"getSize#3", 4},
             QStringLiteral("Reading the number of samples failed: the answers do not agree: 3, 3 and 4. (getSize)")},
            {"LastSampleBeyondDates",
             {"getSize#3", 3},
             QStringLiteral("The log's 3 samples at intervals of 10 minutes run beyond the dates "
                            "that can be shown."),
             [latestMillis](DeviceScript &script) {
                 // The first sample falls exactly on the last second allowed and is accepted. The
                 // third, 1200 seconds later, is not, so the end of the log has to be checked as
                 // well as its start.
                 script.startMillis = latestMillis;
                 script.offsetMillis = 0;
             }},
            {"SizeBeyondAnyStore",
             {"getSize#3", qint64(1) << 62},
             QStringLiteral("The log's 4611686018427387904 samples do not fit in the memory available."),
             [](DeviceScript &script) {
                 // Without an interval all samples share one time, so the check of the dates
                 // cannot be what stops the run. What remains is the count of 2 to the power of
                 // 62.
                 script.intervalMinutes = 0;
                 script.sizes = {qint64(1) << 62, qint64(1) << 62, qint64(1) << 62};
             }},
            // Nothing is set aside for what a log only claims: it is read
            // until it fails.
            {"SizeBeyondAddressSpaceIsReadUntilTheLogFails",
             {"getAt(1)", QStringLiteral("abc")},
             QStringLiteral("Reading sample 2 failed: the answer is not a whole number: \"abc\". (getAt(1))"),
             [](DeviceScript &script) {
                 // The interval of 0 again keeps the dates out of it. This count passes the check
                 // that the larger one above fails, and reading begins: sample 1 succeeds and the
                 // second ends the run, so the three raw values in the script are enough.
                 script.intervalMinutes = 0;
                 script.sizes = {qint64(1) << 59, qint64(1) << 59, qint64(1) << 59};
             }},
            {"RawNotNumber",
             {"getAt(1)", QStringLiteral("abc")},
             QStringLiteral("Reading sample 2 failed: the answer is not a whole number: \"abc\". (getAt(1))")},
            {"RawBeyond32Bits",
             {"getAt(1)", qint64(3000000000)},
             QStringLiteral("Reading sample 2 failed: the answer is outside the range -2147483648 to "
                            "2147483647: 3000000000. (getAt(1))")},
            {"CelsiusNotNumber",
             {"rawToCelsius(200)", QStringLiteral("warm")},
             QStringLiteral("Turning the raw value 200 into degrees Celsius failed: the answer is not a number: \"warm\". (rawToCelsius(200))")},
            {"CelsiusNaN",
             {"rawToCelsius(200)", std::numeric_limits<double>::quiet_NaN()},
             QStringLiteral("Turning the raw value 200 into degrees Celsius failed: the answer is not a finite number: nan. (rawToCelsius(200))")},
    };
}

class UnusableAnswer : public DownloadRun, public ::testing::WithParamInterface<UnusableAnswerCase>
{
};

TEST_P(UnusableAnswer, EndsTheRunThereAndNamesTheValue)
{
    DeviceScript script;
    // Has to come before `expectRun`, which copies the script's answers into the expectations.
    GetParam().adjust(script);
    expectRun(script, GetParam().stop);

    const DownloadResult result = runDownload();

    EXPECT_FALSE(result.log.has_value());
    EXPECT_FALSE(result.noDevice);
    // The whole text is compared, including the value as quoted. A text answer is shown in
    // quotation marks and a number without them.
    EXPECT_EQ(result.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Answers, UnusableAnswer, ::testing::ValuesIn(unusableAnswerCases()),
                         [](const auto &info) { return info.param.name; });

// Other forms of usable answers, and what the log makes of them.
struct AnswerFormCase
{
    std::string name;
    // Replaces one or more answers of the default script by another form. The expected values that
    // follow are in seconds since the epoch and in seconds.
    std::function<void(DeviceScript &)> adjust;
    qint64 firstSampleSecs;
    qint64 intervalSecs;
};

void PrintTo(const AnswerFormCase &value, std::ostream *out)
{
    *out << value.name;
}

std::vector<AnswerFormCase> answerFormCases()
{
    // Start and offset of the default script, expected wherever a case leaves both as they are or
    // changes only the milliseconds.
    constexpr qint64 fiveMinutesOn = kRecordingStartSecs + 300;
    // Milliseconds are cut off toward zero after start and offset are added: an offset of -1500
    // gives 1709639998.5 and so two seconds before the start. Intervals are rounded to whole
    // minutes, with halves going to the even one: 10.5 becomes 10, which is 600 seconds, and 11.5
    // becomes 12, which is 720.
    return {
            {"TruthValueAsText", [](DeviceScript &s) { s.found = QStringLiteral("TRUE"); },
             fiveMinutesOn, 600},
            {"TruthValueAsNumber", [](DeviceScript &s) { s.found = -1; }, fiveMinutesOn, 600},
            {"AddressAsNumber", [](DeviceScript &s) { s.address = 4711; }, fiveMinutesOn, 600},
            {"StartMillisecondsDropped",
             [](DeviceScript &s) { s.startMillis = QStringLiteral("1709640000999"); }, fiveMinutesOn,
             600},
            {"StartAsWholeNumber", [](DeviceScript &s) { s.startMillis = qint64(1709640000999); },
             fiveMinutesOn, 600},
            {"StartAsRealNumber", [](DeviceScript &s) { s.startMillis = 1709640000999.7; },
             fiveMinutesOn, 600},
            {"StartAfter2038",
             [](DeviceScript &s) { s.startMillis = QStringLiteral("4102444800000"); },
             4102444800 + 300, 600},
            {"StartBefore1970", [](DeviceScript &s) { s.startMillis = QStringLiteral("-86400000"); },
             -86400 + 300, 600},
            {"OffsetNinetySeconds", [](DeviceScript &s) { s.offsetMillis = QStringLiteral("90000"); },
             kRecordingStartSecs + 90, 600},
            {"OffsetMillisecondsDropped",
             [](DeviceScript &s) { s.offsetMillis = QStringLiteral("1999.9"); },
             kRecordingStartSecs + 1, 600},
            {"OffsetNegative", [](DeviceScript &s) { s.offsetMillis = QStringLiteral("-1500"); },
             kRecordingStartSecs - 2, 600},
            // Start and offset are added in milliseconds before those are dropped.
            {"StartAndOffsetMillisecondsAdded",
             [](DeviceScript &s) {
                 // 61999 + 1500 = 63499, which is 63 seconds. Dropping the milliseconds of each
                 // first would give 61 + 1 = 62.
                 s.startMillis = QStringLiteral("61999");
                 s.offsetMillis = QStringLiteral("1500");
             },
             63, 600},
            {"StartAndOffsetMillisecondsMakeNoWholeSecond",
             [](DeviceScript &s) {
                 // 61400 + 1500.9 = 62900.9, which is 62 seconds; rounding to the nearest would
                 // give 63.
                 s.startMillis = QStringLiteral("61400");
                 s.offsetMillis = 1500.9;
             },
             62, 600},
            {"NegativeStartAndOffsetMillisecondsAdded",
             [](DeviceScript &s) {
                 // The sum is -63499, and cutting toward zero gives -63. Rounding down would give
                 // -64.
                 s.startMillis = QStringLiteral("-61999");
                 s.offsetMillis = -1500;
             },
             -63, 600},
            {"MillisecondsTakeTheSumAcrossZero",
             [](DeviceScript &s) {
                 // -500 + 1700 = 1200, which is 1 second. The whole-second part of the start is
                 // "-0", so its sign must be kept: taken as +500 the sum would be 2200, or 2
                 // seconds.
                 s.startMillis = QStringLiteral("-0500");
                 s.offsetMillis = 1700;
             },
             1, 600},
            {"OffsetZero", [](DeviceScript &s) { s.offsetMillis = 0; }, kRecordingStartSecs, 600},
            {"OffsetAsNumber", [](DeviceScript &s) { s.offsetMillis = 90000.0; },
             kRecordingStartSecs + 90, 600},
            {"IntervalAsText", [](DeviceScript &s) { s.intervalMinutes = QStringLiteral("15"); },
             fiveMinutesOn, 900},
            {"IntervalHalfRoundedDown", [](DeviceScript &s) { s.intervalMinutes = 10.5; },
             fiveMinutesOn, 600},
            {"IntervalHalfRoundedUp", [](DeviceScript &s) { s.intervalMinutes = 11.5; },
             fiveMinutesOn, 720},
            {"IntervalZero", [](DeviceScript &s) { s.intervalMinutes = 0; }, fiveMinutesOn, 0},
            {"IntervalNegative", [](DeviceScript &s) { s.intervalMinutes = -10; }, fiveMinutesOn,
             -600},
            {"IntervalLargest", [](DeviceScript &s) { s.intervalMinutes = 32767; }, fiveMinutesOn,
             32767 * 60},
            {"SamplesAsText",
             [](DeviceScript &s) {
                 // The three sizes differ in type but not in value, and must count as agreeing.
                 s.sizes = {QStringLiteral("3"), 3.0, 3};
                 // The expected conversions are still for the whole numbers 100, 200 and 300, as
                 // `expectLogger` turns each raw value into an int first.
                 s.raws = {QStringLiteral("100"), 200.0, QStringLiteral("300")};
                 s.celsius = {QStringLiteral("21.5"), QStringLiteral("-3"), 0.5f};
             },
             fiveMinutesOn, 600},
    };
}

class UsableAnswerForm : public DownloadRun, public ::testing::WithParamInterface<AnswerFormCase>
{
};

TEST_P(UsableAnswerForm, GivesTheLogItsTimesAndTemperatures)
{
    DeviceScript script;
    GetParam().adjust(script);
    // `loggerFound` keeps its default of true, so the other forms of a truth value must lead on to
    // the logger. An address given as the number 4711 must reach `attach` as the text "4711".
    expectRun(script);

    const DownloadResult result = runDownload();

    EXPECT_EQ(result.error, QString());
    ASSERT_TRUE(result.log.has_value());
    const TemperatureLog &log = *result.log;
    ASSERT_EQ(log.size(), 3);
    const double expectedCelsius[] = {21.5, -3.0, 0.5};
    for (qsizetype k = 0; k < log.size(); ++k) {
        SCOPED_TRACE(k);
        // Also covers intervals that do not move forward: with 0 all samples share one time, and
        // with -600 the third lies 1200 seconds before the first.
        EXPECT_EQ(log.secsSinceEpochAt(k), GetParam().firstSampleSecs + k * GetParam().intervalSecs);
        EXPECT_EQ(log.celsiusAt(k), expectedCelsius[k]);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, UsableAnswerForm, ::testing::ValuesIn(answerFormCases()),
                         [](const auto &info) { return info.param.name; });

} // namespace
} // namespace orvandel::download
