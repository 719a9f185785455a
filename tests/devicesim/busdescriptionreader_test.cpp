/*
 * Tests how BusDescriptionReader turns JSON into a BusDescription, and how it refuses what it
 * cannot use. The first group reads example files or inline JSON and compares devices, recordings,
 * injections and delays with expected values. A table of malformed descriptions then goes through
 * readFile, one test per entry, to check that the DeviceAccessError names both the file and the
 * faulty field. The last tests concern the file itself: missing, not regular, a FIFO, or larger
 * than the limit. Those that create files do so in a temporary folder that is removed when the
 * test ends.
 */
#include "devicesim/busdescriptionreader.h"
#include "devicesim/deviceaddress.h"

#include "platform/deviceaccesserror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvandel::devicesim {
namespace {

using platform::DeviceAccessError;

// The name is taken as Latin-1, so example files need plain ASCII names to be found.
// DEVICESIM_EXAMPLES_DIR must be defined by the build as a string literal.
QString example(const char *name)
{
    return QDir(QStringLiteral(DEVICESIM_EXAMPLES_DIR)).filePath(QLatin1String(name));
}

// The error text readFile gives for `path`, or empty when it reads the file.
QString readError(const QString &path, qint64 sizeLimit = BusDescriptionReader::maximumFileSize)
{
    // Only DeviceAccessError is turned into text. Another exception leaves this function and fails
    // the calling test, or is passed on by the future when the call runs in another thread.
    try {
        BusDescriptionReader::readFile(path, sizeLimit);
    } catch (const DeviceAccessError &error) {
        return error.message();
    }
    // A null QString compares equal to an empty one, so callers can test for success with either.
    return {};
}

// Returns the first injection in file order for the operation, so a second one for the same
// operation is not reached. The reference points into the given bus, which must outlive it;
// callers therefore keep the description in a named variable.
const Injection &injectionFor(const BusDescription &bus, Operation operation)
{
    for (const Injection &injection : bus.injections) {
        if (injection.operation == operation)
            return injection;
    }
    // Throwing ends the test with a clear reason, since there is no injection a reference could
    // point to.
    throw std::runtime_error("no injection for the operation");
}

TEST(BusDescriptionReader, ReadsEveryExampleFile)
{
    const QStringList files = QDir(QStringLiteral(DEVICESIM_EXAMPLES_DIR))
                                  .entryList({QStringLiteral("*.json")}, QDir::Files);
    // A wrong folder would give an empty list and the loop below would pass without reading a
    // file. The minimum count prevents that.
    ASSERT_GE(files.size(), 10);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        // The temporary from toUtf8 lives until the end of the whole expression, so the pointer is
        // still valid while example uses it.
        EXPECT_NO_THROW(BusDescriptionReader::readFile(example(file.toUtf8().constData())));
    }
}

TEST(BusDescriptionReader, ReadsRecordingValuesAsGiven)
{
    const BusDescription bus = BusDescriptionReader::readFile(example("three-samples.json"));
    // Fatal on purpose: indexing an empty vector on the next line would be undefined behaviour.
    ASSERT_EQ(bus.devices.size(), 1u);
    const DeviceDescription &device = bus.devices[0];
    // The last two digits, 21 hexadecimal, are 33 decimal, which agrees with the family checked
    // next.
    EXPECT_EQ(device.address, QStringLiteral("5E000000123A4521"));
    EXPECT_EQ(device.family, 33);
    ASSERT_TRUE(device.recording);
    const RecordingDescription &recording = *device.recording;
    EXPECT_EQ(recording.startMillis, QStringLiteral("1700049600000"));
    EXPECT_EQ(recording.firstSampleOffsetMillis, QStringLiteral("300000"));
    EXPECT_EQ(recording.intervalMinutes, 10);
    ASSERT_EQ(recording.samples.size(), 3);
    EXPECT_FALSE(recording.samples.isGenerated());
    EXPECT_EQ(recording.samples.at(0), 123);
    EXPECT_EQ(recording.samples.at(2), 81);
    // Two points are checked so that both slope and offset count: 123 and 74 lie 49 raw steps
    // apart and 24.5 degrees apart, which is half a degree per step.
    EXPECT_DOUBLE_EQ(recording.celsius.celsius(123), 21.5);
    EXPECT_DOUBLE_EQ(recording.celsius.celsius(74), -3.0);
}

// The reader checks the JSON type of these fields but not whether the text makes sense as a
// number. Code that reads the recording later has to cope with such values, and this example
// exists to feed it some.
TEST(BusDescriptionReader, KeepsMalformedRecordingTextsForTheCallerToRefuse)
{
    const BusDescription bus = BusDescriptionReader::readFile(example("odd-recording-values.json"));
    const RecordingDescription &recording = *bus.devices.at(0).recording;
    // Neither text is a whole number, yet both must come through unchanged, with no trimming,
    // rounding or replacement by 0.
    EXPECT_EQ(recording.startMillis, QStringLiteral("5x000"));
    EXPECT_EQ(recording.firstSampleOffsetMillis, QStringLiteral("90000.5"));
    // 70000 does not fit in 16 bits but does fit in 32, so the reader accepts it.
    EXPECT_EQ(recording.intervalMinutes, 70000);
    // The two ends of the raw sample range are still accepted. One step further, 2147483648, is
    // refused in the malformed cases below.
    EXPECT_EQ(recording.samples.at(0), std::numeric_limits<qint32>::min());
    EXPECT_EQ(recording.samples.at(1), std::numeric_limits<qint32>::max());
}

TEST(BusDescriptionReader, KeepsBusOrderAndFillsInAddressesAndFamilies)
{
    const BusDescription bus = BusDescriptionReader::readFile(example("other-families-first.json"));
    ASSERT_EQ(bus.devices.size(), 4u);
    // The order matters: two devices of other families come before the loggers, so code that
    // simply takes the first device on the bus would pick the wrong one.
    const int families[] = {16, 40, 33, 33};
    for (size_t i = 0; i < bus.devices.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bus.devices[i].family, families[i]);
        // The family is read back from the address, so the two must agree whichever of them the
        // file left out.
        EXPECT_EQ(DeviceAddress::familyOf(bus.devices[i].address), std::optional<quint8>(families[i]));
        // A recording is present exactly when the family is 33; for the others the optional stays
        // empty and must not be dereferenced.
        EXPECT_EQ(bool(bus.devices[i].recording), families[i] == 33);
    }
    EXPECT_NE(bus.devices[0].address, bus.devices[3].address);
    // A whole number of milliseconds becomes the text the device hands over.
    EXPECT_EQ(bus.devices[2].recording->startMillis, QStringLiteral("1711836000000"));
    EXPECT_EQ(bus.devices[2].recording->firstSampleOffsetMillis, QStringLiteral("60000"));
    EXPECT_EQ(bus.devices[3].recording->firstSampleOffsetMillis, QStringLiteral("0"));
}

TEST(BusDescriptionReader, ReadsInjectedResultsWithTheirTypes)
{
    const BusDescription nullBus = BusDescriptionReader::readFile(example("null-result.json"));
    // Two kinds of nothing are kept apart. A null result is a valid QVariant that holds null,
    // while an empty result is an invalid QVariant with no type at all. Merging them would make
    // one of the two answers impossible to simulate.
    const QVariant null = injectionFor(nullBus, Operation::FindFirstDevice).result;
    EXPECT_TRUE(null.isValid());
    EXPECT_TRUE(null.isNull());

    const BusDescription emptyBus = BusDescriptionReader::readFile(example("empty-result.json"));
    EXPECT_FALSE(injectionFor(emptyBus, Operation::GetRecordingStartMillis).result.isValid());

    const BusDescription bus = BusDescriptionReader::readFile(example("out-of-range-result.json"));
    const QVariant interval = injectionFor(bus, Operation::GetSampleIntervalMinutes).result;
    // The stored type is checked as well as the value, because toInt would also convert a double
    // or a text and so hide a change of type.
    EXPECT_EQ(interval.userType(), QMetaType::Int);
    EXPECT_EQ(interval.toInt(), 70000);
    const QVariant size = injectionFor(bus, Operation::GetSize).result;
    EXPECT_EQ(size.userType(), QMetaType::LongLong);
    EXPECT_EQ(size.toLongLong(), std::numeric_limits<qint64>::max());
    const Injection &sample = injectionFor(bus, Operation::GetAt);
    // The argument ties an injection to one input: sample index 2 here, and raw value 64 for
    // RawToCelsius below.
    EXPECT_EQ(sample.argument, std::optional<qint64>(2));
    EXPECT_EQ(sample.result.userType(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(sample.result.toDouble(), 1e30);
    const Injection &celsius = injectionFor(bus, Operation::RawToCelsius);
    EXPECT_EQ(celsius.argument, std::optional<qint64>(64));
    // NaN never compares equal, not even to itself, so isnan is the only useful check.
    EXPECT_TRUE(std::isnan(celsius.result.toDouble()));

    const BusDescription typed = BusDescriptionReader::readFile(example("wrong-typed-result.json"));
    // The reader does not match a result's type to the operation: a text stands in for the
    // interval and a truth value for a sample. This lets a wrongly typed device answer be
    // simulated.
    EXPECT_EQ(injectionFor(typed, Operation::GetSampleIntervalMinutes).result, QVariant(QStringLiteral("ten")));
    EXPECT_EQ(injectionFor(typed, Operation::GetAt).result, QVariant(true));
}

TEST(BusDescriptionReader, ReadsDelaysWithTheirSelectors)
{
    // The three entries cover a delay chosen by index, one chosen by call number and one with no
    // selector. They also cover a fractional time and zero, which is the lowest time accepted.
    const BusDescription bus = BusDescriptionReader::parse(R"({"delays": [
        {"operation": "getAt", "index": 7, "millis": 2.5},
        {"operation": "freePort", "call": 3, "millis": 0},
        {"operation": "Reset", "millis": 60000}]})",
                                                           QStringLiteral("inline"));
    ASSERT_EQ(bus.delays.size(), 3u);
    EXPECT_EQ(bus.delays[0].operation, Operation::GetAt);
    EXPECT_EQ(bus.delays[0].index, std::optional<qint64>(7));
    // A selector that is not given must stay empty. If it became 0 instead, an index of 0 could
    // not be told from no index.
    EXPECT_EQ(bus.delays[0].call, std::nullopt);
    EXPECT_DOUBLE_EQ(bus.delays[0].millis, 2.5);
    EXPECT_EQ(bus.delays[1].operation, Operation::FreePort);
    EXPECT_EQ(bus.delays[1].call, std::optional<qint64>(3));
    EXPECT_EQ(bus.delays[1].millis, 0.0);
    EXPECT_EQ(bus.delays[2].operation, Operation::Reset);
    EXPECT_EQ(bus.delays[2].index, std::nullopt);
    EXPECT_DOUBLE_EQ(bus.delays[2].millis, 60000.0);
}

// Other tests drive the window and the export through these two, so they must
// stay as the README describes them.
TEST(BusDescriptionReader, SlowAndStuckExamplesAreAsDescribed)
{
    const BusDescription slow = BusDescriptionReader::readFile(example("slow-bus.json"));
    ASSERT_EQ(slow.devices.size(), 1u);
    // With 4 ms for each getAt, reading all 2048 samples takes at least 8192 ms, a little over
    // eight seconds.
    EXPECT_EQ(slow.devices[0].recording->samples.size(), 2048);
    ASSERT_EQ(slow.delays.size(), 1u);
    EXPECT_EQ(slow.delays[0].operation, Operation::GetAt);
    EXPECT_EQ(slow.delays[0].call, std::nullopt);
    EXPECT_EQ(slow.delays[0].index, std::nullopt);
    EXPECT_DOUBLE_EQ(slow.delays[0].millis, 4.0);
    // No injections means the bus is slow but every answer is still an ordinary one.
    EXPECT_TRUE(slow.injections.empty());

    const BusDescription stuck = BusDescriptionReader::readFile(example("stuck-device.json"));
    ASSERT_EQ(stuck.devices.size(), 1u);
    EXPECT_EQ(stuck.devices[0].recording->samples.size(), 2048);
    ASSERT_EQ(stuck.delays.size(), 1u);
    EXPECT_EQ(stuck.delays[0].operation, Operation::GetAt);
    // Samples 0 to 1023 come without delay, then index 1024, the middle of the log, holds the
    // reader for 60 seconds. Tests that rely on the device getting stuck partway need both the
    // index and the size to stay like this.
    EXPECT_EQ(stuck.delays[0].index, std::optional<qint64>(1024));
    EXPECT_DOUBLE_EQ(stuck.delays[0].millis, 60000.0);
    EXPECT_TRUE(stuck.injections.empty());
}

TEST(BusDescriptionReader, ReadsPlainAndTypedResultForms)
{
    // Pairs the JSON of a result with the QVariant it must become, type included.
    struct Case
    {
        const char *result;
        QVariant expected;
    };
    // A plain whole number becomes an int if it fits in 32 bits and a 64-bit integer otherwise, as
    // 3000000000 does, being above 2147483647. The typed form fixes the type instead, so 5 can be
    // an int64. Its value may be a text where a JSON number falls short: 18446744073709551615 is
    // too large for a double to hold exactly, and JSON has no way to write infinity.
    const Case cases[] = {
        {"true", QVariant(true)},
        {"\"abc\"", QVariant(QStringLiteral("abc"))},
        {"-7", QVariant(-7)},
        {"3000000000", QVariant(qlonglong(3000000000))},
        {"2.5", QVariant(2.5)},
        {R"({"type": "int", "value": 12})", QVariant(12)},
        {R"({"type": "int64", "value": 5})", QVariant(qlonglong(5))},
        {R"({"type": "uint64", "value": "18446744073709551615"})",
         QVariant(std::numeric_limits<qulonglong>::max())},
        {R"({"type": "double", "value": "-inf"})", QVariant(-std::numeric_limits<double>::infinity())},
        {R"({"type": "string", "value": "12"})", QVariant(QStringLiteral("12"))},
        {R"({"type": "bool", "value": false})", QVariant(false)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        // The result is pasted in as raw JSON, so a text needs its own quotes inside the C++
        // literal. The closing characters end the injection, the array and the top-level object,
        // in that order.
        const QByteArray json =
            QByteArray(R"({"injections": [{"operation": "getSize", "result": )") + c.result + "}]}";
        const BusDescription bus = BusDescriptionReader::parse(json, QStringLiteral("inline"));
        ASSERT_EQ(bus.injections.size(), 1u);
        const QVariant &result = bus.injections[0].result;
        // Comparing the variants alone is not enough, since QVariant converts between number
        // types: an int 5 equals a 64-bit 5. The type check tells them apart.
        EXPECT_EQ(result.userType(), c.expected.userType());
        EXPECT_EQ(result, c.expected);
    }
}

// One malformed description. Each entry should break a single rule, so that the message can only
// come from that rule and not from an earlier check.
struct MalformedCase
{
    // Also becomes part of the test's name, with every character other than a letter or digit
    // turned into an underscore. Two names that differ only in such characters would collide.
    const char *name;
    const char *json;
    // A part of the message, not all of it, so an entry can stop before wording it does not want
    // to fix. Numbers in it follow from the JSON: a ramp from 2147483600 in steps of 40 gives
    // 2147483640 for sample 1, which still fits in 32 bits, and 2147483680 for sample 2, which
    // does not. The message must therefore name sample 2.
    const char *expected;
};

// The message names the field's path and what was wrong there.
const MalformedCase malformedCases[] = {
    {"not JSON", R"({"devices": [})", "is not valid JSON: "},
    {"empty file", "", "is not valid JSON: "},
    {"top level array", "[]", "wrong at (top level): expected an object, found an array"},
    {"devices not an array", R"({"devices": {}})", "wrong at devices: expected an array, found an object"},
    {"unknown top-level field", R"({"device": []})", "wrong at device: unknown field"},
    {"family as text", R"({"devices": [{"family": "ten"}]})",
     "wrong at devices[0].family: expected a whole number from 0 to 255, found the text \"ten\""},
    {"family beyond a byte", R"({"devices": [{"family": 300}]})",
     "wrong at devices[0].family: 300 is out of range (expected a whole number from 0 to 255)"},
    {"device without family or address", R"({"devices": [{}]})",
     "wrong at devices[0]: expected \"family\", \"address\" or both"},
    {"address too short", R"({"devices": [{"address": "12345"}]})",
     "wrong at devices[0].address: expected 16 hexadecimal digits, found the text \"12345\""},
    {"address not hexadecimal", R"({"devices": [{"address": "5E000000123A45ZZ"}]})",
     "wrong at devices[0].address: expected 16 hexadecimal digits"},
    {"address of another family", R"({"devices": [{"family": 16, "address": "5E000000123A4521"}]})",
     "wrong at devices[0].address: the address ends in family 33, not the device's family 16"},
    {"same address twice",
     R"({"devices": [{"address": "5E000000123A4528"}, {"address": "5e000000123a4528"}]})",
     "wrong at devices[1]: the address 5E000000123A4528 is given to two devices"},
    {"logger without recording", R"({"devices": [{"family": 33}]})",
     "wrong at devices[0].recording: missing"},
    {"recording on another family",
     R"({"devices": [{"family": 16, "recording": {"startMillis": "0", "samples": []}}]})",
     "wrong at devices[0].recording: only devices of family 33 keep a recording"},
    {"misspelt recording field",
     R"({"devices": [{"family": 33, "recording": {"startMillis": "1000", "samples": [], "intervalMinute": 5}}]})",
     "wrong at devices[0].recording.intervalMinute: unknown field"},
    {"start as truth value", R"({"devices": [{"family": 33, "recording": {"startMillis": true, "samples": []}}]})",
     "wrong at devices[0].recording.startMillis: expected a text or a whole number of milliseconds, found true"},
    {"fractional sample", R"({"devices": [{"family": 33, "recording": {"startMillis": "0", "samples": [1, 2.5]}}]})",
     "wrong at devices[0].recording.samples[1]: expected a whole number from -2147483648 to 2147483647, found 2.5"},
    {"sample beyond 32 bits",
     R"({"devices": [{"family": 33, "recording": {"startMillis": "0", "samples": [2147483648]}}]})",
     "wrong at devices[0].recording.samples[0]: 2147483648 is out of range"},
    {"interval beyond 32 bits",
     R"({"devices": [{"family": 33, "recording": {"startMillis": "0", "samples": [], "intervalMinutes": 1e12}}]})",
     "wrong at devices[0].recording.intervalMinutes: 1000000000000 is out of range"},
    {"no samples at all", R"({"devices": [{"family": 33, "recording": {"startMillis": "0"}}]})",
     "wrong at devices[0].recording: expected exactly one of \"samples\" and \"generated\""},
    {"negative size",
     R"({"devices": [{"family": 33, "recording": {"startMillis": "0", "generated": {"size": -5, "ramp": {"start": 0}}}}]})",
     "wrong at devices[0].recording.generated.size: -5 samples: a size must not be negative"},
    {"absurd size",
     R"({"devices": [{"family": 33, "recording": {"startMillis": "0", "generated": {"size": 1e15, "ramp": {"start": 0}}}}]})",
     "wrong at devices[0].recording.generated.size: 1000000000000000 samples is more than any log holds (at most 2147483647)"},
    {"size beyond 64 bits",
     R"({"devices": [{"family": 33, "recording": {"startMillis": "0", "generated": {"size": 1e300, "ramp": {"start": 0}}}}]})",
     "wrong at devices[0].recording.generated.size: 1e+300 samples is more than any log holds"},
    {"size as text",
     R"({"devices": [{"family": 33, "recording": {"startMillis": "0", "generated": {"size": "10", "ramp": {"start": 0}}}}]})",
     "wrong at devices[0].recording.generated.size: expected a whole number from 0 to 2147483647, found the text \"10\""},
    {"two rules",
     R"({"devices": [{"family": 33, "recording": {"startMillis": "0", "generated": {"size": 1, "ramp": {"start": 0}, "wave": {"mean": 0}}}}]})",
     "wrong at devices[0].recording.generated: expected exactly one of \"ramp\" and \"wave\""},
    {"ramp leaving 32 bits",
     R"({"devices": [{"family": 33, "recording": {"startMillis": "0", "generated": {"size": 3, "ramp": {"start": 2147483600, "step": 40}}}}]})",
     "wrong at devices[0].recording.generated.ramp: sample 2 would be 2147483680, beyond the 32-bit range of raw samples"},
    {"wave leaving 32 bits",
     R"({"devices": [{"family": 33, "recording": {"startMillis": "0", "generated": {"size": 3, "wave": {"mean": 2e9, "amplitude": 2e9}}}}]})",
     "wrong at devices[0].recording.generated.wave: mean, amplitude, excursion and noise together reach beyond"},
    {"wave period zero",
     R"({"devices": [{"family": 33, "recording": {"startMillis": "0", "generated": {"size": 3, "wave": {"mean": 1, "periodSamples": 0}}}}]})",
     "wrong at devices[0].recording.generated.wave.periodSamples: 0 is out of range"},
    {"celsius scale as text",
     R"({"devices": [{"family": 33, "recording": {"startMillis": "0", "samples": [], "celsius": {"scale": "1/16"}}}]})",
     "wrong at devices[0].recording.celsius.scale: expected a number, found the text \"1/16\""},
    {"unknown operation", R"({"injections": [{"operation": "reset", "fail": "x"}]})",
     "wrong at injections[0].operation: expected the name of an operation, such as \"getAt\", found the text \"reset\""},
    {"failure and result", R"({"injections": [{"operation": "getAt", "fail": "x", "result": 1}]})",
     "wrong at injections[0]: expected exactly one of \"fail\" and \"result\""},
    {"failure text as number", R"({"injections": [{"operation": "getAt", "fail": 5}]})",
     "wrong at injections[0].fail: expected the error's text, found 5"},
    {"result for an operation without answer", R"({"injections": [{"operation": "Reset", "result": 1}]})",
     "wrong at injections[0].result: Reset does not answer with a value; only \"fail\" can be injected"},
    {"index for an operation without one", R"({"injections": [{"operation": "getSize", "index": 1, "fail": "x"}]})",
     "wrong at injections[0].index: unknown field"},
    {"negative index", R"({"injections": [{"operation": "getAt", "index": -1, "fail": "x"}]})",
     "wrong at injections[0].index: -1 is out of range"},
    {"call number zero", R"({"injections": [{"operation": "getAt", "call": 0, "fail": "x"}]})",
     "wrong at injections[0].call: 0 is out of range"},
    {"unknown result type", R"({"injections": [{"operation": "getAt", "result": {"type": "float", "value": 1}}]})",
     "wrong at injections[0].result.type: expected one of \"empty\""},
    {"typed result without value", R"({"injections": [{"operation": "getAt", "result": {"type": "int"}}]})",
     "wrong at injections[0].result.value: missing"},
    {"int64 result not a number", R"({"injections": [{"operation": "getAt", "result": {"type": "int64", "value": "12a"}}]})",
     "wrong at injections[0].result.value: expected a whole number (as a number or a text) that fits int64"},
    {"array result", R"({"injections": [{"operation": "getAt", "result": [1]}]})",
     "wrong at injections[0].result: expected null, true, false, a number, a text or a typed object, found an array"},
    {"delays not an array", R"({"delays": {"operation": "getAt", "millis": 4}})",
     "wrong at delays: expected an array, found an object"},
    {"delay not an object", R"({"delays": [4]})", "wrong at delays[0]: expected an object, found 4"},
    {"delay without operation", R"({"delays": [{"millis": 4}]})", "wrong at delays[0].operation: missing"},
    {"delay of an unknown operation", R"({"delays": [{"operation": "getat", "millis": 4}]})",
     "wrong at delays[0].operation: expected the name of an operation, such as \"getAt\", found the text \"getat\""},
    {"delay without millis", R"({"delays": [{"operation": "getAt"}]})", "wrong at delays[0].millis: missing"},
    {"delay millis as text", R"({"delays": [{"operation": "getAt", "millis": "4"}]})",
     "wrong at delays[0].millis: expected a number of milliseconds from 0 to 86400000, found the text \"4\""},
    {"negative delay", R"({"delays": [{"operation": "getAt", "millis": -0.5}]})",
     "wrong at delays[0].millis: -0.5 is out of range (expected a number of milliseconds from 0 to 86400000)"},
    {"delay beyond a day", R"({"delays": [{"operation": "getAt", "millis": 1e300}]})",
     "wrong at delays[0].millis: 1e+300 is out of range"},
    {"delay call number zero", R"({"delays": [{"operation": "getSize", "call": 0, "millis": 4}]})",
     "wrong at delays[0].call: 0 is out of range"},
    {"delay call as fraction", R"({"delays": [{"operation": "getSize", "call": 1.5, "millis": 4}]})",
     "wrong at delays[0].call: expected a whole number from 1 to"},
    {"delay index for another operation", R"({"delays": [{"operation": "rawToCelsius", "index": 1, "millis": 4}]})",
     "wrong at delays[0].index: unknown field"},
    {"delay raw selector", R"({"delays": [{"operation": "rawToCelsius", "raw": 64, "millis": 4}]})",
     "wrong at delays[0].raw: unknown field"},
    {"negative delay index", R"({"delays": [{"operation": "getAt", "index": -1, "millis": 4}]})",
     "wrong at delays[0].index: -1 is out of range"},
    {"delay with a failure", R"({"delays": [{"operation": "getAt", "millis": 4, "fail": "x"}]})",
     "wrong at delays[0].fail: unknown field"},
};

// Needs no state of its own; it only ties the parameter type to the test, and each entry gets a
// new instance.
class MalformedDescription : public ::testing::TestWithParam<MalformedCase>
{
};

TEST_P(MalformedDescription, NamesTheFileAndWhatIsWrong)
{
    // Each case gets its own folder, so cases that run at the same time cannot overwrite each
    // other's bus.json.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("bus.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().json);
    // QFile buffers what is written. Closing it flushes the bytes, so that the reader, which opens
    // the path separately, sees the whole description.
    file.close();

    try {
        BusDescriptionReader::readFile(path);
        // Reached only if readFile accepted the description. FAIL records the failure and returns
        // from the test; it does not jump to the catch block.
        FAIL() << "no error";
    } catch (const DeviceAccessError &error) {
        // The path must appear in quotes, so that a user with several descriptions can tell which
        // one is wrong.
        EXPECT_TRUE(error.message().contains(QStringLiteral("\"%1\"").arg(path))) << error.what();
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(GetParam().expected))) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedDescription, ::testing::ValuesIn(malformedCases),
                         [](const auto &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names. "family beyond a byte" becomes family_beyond_a_byte.
                             std::string name = info.param.name;
                             for (char &c : name) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // values, which a plain char can hold for non-ASCII bytes.
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

TEST(BusDescriptionReader, GivesTheParseErrorsPlace)
{
    try {
        BusDescriptionReader::parse("{\n  \"devices\": [\n    {\"family\": 1e400}\n  ]\n}",
                                    QStringLiteral("bus.json"));
        FAIL() << "no error";
    } catch (const DeviceAccessError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("at offset 37 (line 3, column 21)")))
            << error.what();
    }
}

TEST(BusDescriptionReader, NamesAMissingFile)
{
    QTemporaryDir folder;
    // The file is never created, while its folder exists, so only the last part of the path is
    // missing.
    const QString path = folder.filePath(QStringLiteral("absent.json"));
    try {
        BusDescriptionReader::readFile(path);
        FAIL() << "no error";
    } catch (const DeviceAccessError &error) {
        // Only the start is compared, because the reason after the colon may differ between
        // systems.
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("The bus description \"%1\" cannot be read: ").arg(path)))
            << error.what();
    }
}

TEST(BusDescriptionReader, RefusesWhatIsNotARegularFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case
    {
        QString path;
        const char *why;
    };
    // The message says what kind of thing was found, so each case expects its own ending.
    const Case cases[] = {
        // Endless: a reader that trusted the reported size would grow without bound.
        {QStringLiteral("/dev/zero"), "is not a regular file but a device, which could be read without end."},
        {folder.path(), "is not a regular file but a folder."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The whole message is compared. If the reader accepted the path, readError would return
        // an empty text and this would fail as well. Passing both values to a single arg call
        // keeps a percent sign in the path from being taken for a placeholder.
        EXPECT_EQ(readError(c.path), QStringLiteral("The bus description \"%1\" %2").arg(c.path, QLatin1String(c.why)));
    }
}

TEST(BusDescriptionReader, RefusesAFifoWithoutWaitingForAWriter)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("bus.fifo"));
    // Nothing has the FIFO open for writing. On POSIX systems an ordinary open for reading then
    // blocks until a writer appears, which is the wait the reader must avoid.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    // The read runs in its own thread so the test can notice that it is stuck. Capturing path by
    // reference is fine because get below waits for the thread before path goes out of scope.
    auto reading = std::async(std::launch::async, [&path] { return readError(path); });
    if (reading.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
        // Not a time limit on the reader: a reader stuck in open or read is
        // released by a writer that closes at once, so the test fails instead of hanging.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY);
        // Closing the only writer gives the reader an end of file, so a blocked read returns.
        if (writer >= 0)
            ::close(writer);
        // Records the failure but carries on, so that get below still collects the result. Leaving
        // early would not help, as the future's destructor waits for the thread too.
        ADD_FAILURE() << "the reader waited for a writer on the FIFO";
    }
    // Rethrows in this thread whatever readError let through.
    const QString error = reading.get();
    EXPECT_TRUE(error.startsWith(QStringLiteral("The bus description \"%1\" is not a regular file but a FIFO").arg(path)))
        << error.toStdString();
}

TEST(BusDescriptionReader, ReadsNoMoreThanTheLimitWhateverSizeIsReported)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A small description padded with spaces to `size` bytes; a large file is
    // left sparse, so it costs no disk.
    const auto writeFile = [&folder](const char *name, qint64 size) {
        const QString path = folder.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray bus = R"({"devices": []})";
        // The description is 15 bytes, so size must be at least that. For 64 bytes, 49 spaces
        // follow, which JSON allows after the top-level value. For a large file only the first
        // 1024 bytes are written.
        file.write(bus + QByteArray(qsizetype(std::min<qint64>(size, 1024) - bus.size()), ' '));
        // Extends a large file to its full size without writing the rest. For sizes up to 1024 the
        // length is already right.
        EXPECT_TRUE(file.resize(size));
        return path;
    };

    struct Case
    {
        const char *name;
        QString path;
        qint64 limit;
        QString expected; // empty: read
    };
    // One byte over the default limit: 67108864 + 1 = 67108865, the number the message must show.
    const QString overDefault = writeFile("over.json", BusDescriptionReader::maximumFileSize + 1);
    const QString atLimit = writeFile("at-limit.json", 64);
    const QString overLimit = writeFile("over-limit.json", 65);
    // The limit is inclusive: 64 bytes pass a limit of 64 and 65 do not. Where the size is known
    // beforehand the message states it; where the excess only shows while reading, it can say no
    // more than that the file is longer than the limit.
    const Case cases[] = {
        {"reported size over the default limit", overDefault, BusDescriptionReader::maximumFileSize,
         QStringLiteral("is too large: 67108865 bytes, at most 67108864.")},
        {"exactly at the limit", atLimit, 64, {}},
        {"reported size one byte over", overLimit, 64, QStringLiteral("is too large: 65 bytes, at most 64.")},
        // The kernel reports this file as empty, yet it holds more than the limit.
        {"reported as empty but longer", QStringLiteral("/proc/self/status"), 64,
         QStringLiteral("is too large: more than 64 bytes.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Systems without a /proc file system skip this case instead of failing on a missing file.
        if (c.path.startsWith(u"/proc") && !QFile::exists(c.path))
            continue;
        const QString error = readError(c.path, c.limit);
        // An empty expectation means success, which readError reports as an empty text.
        if (c.expected.isEmpty())
            EXPECT_EQ(error, QString());
        else
            EXPECT_EQ(error, QStringLiteral("The bus description \"%1\" %2").arg(c.path, c.expected));
    }
}

} // namespace
} // namespace orvandel::devicesim
