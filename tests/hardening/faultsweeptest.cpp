// Every way a device operation can go wrong, through the real window and the
// real device component: a first download fills the table, the second meets
// the fault, a third must work as the first did.

#include "busfile.h"
#include "loadedcomponent.h"
#include "messagecatcher.h"
#include "programwindow.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace orvandel::hardening {
namespace {

// What the second download ends in.
enum class Outcome {
    Error,    // an error message naming the fault; the table as it was
    NoDevice, // the no-device message; the table as it was
    Rows,     // no message; the table shows `celsius`
};

// One fault and what the window must make of it. The defaults suit a fault that ends in an error,
// so most cases name just the first members.
struct SweepCase
{
    // Ends the test's name, so it must be unique within its list and hold just letters, digits or
    // underscores.
    std::string name;
    // Injections for the second download: calls made once a download are
    // the second such call; getSize is asked three times and getAt and
    // rawToCelsius once a sample, so their second download starts at call 4.
    QString injections;
    // Chooses the checks made after the second download, and with them which of the members below
    // are read: `fragment` for Error, `celsius` for Rows.
    Outcome outcome;
    QString fragment = QString(); // in the error message
    // What the table shows after the second download. The default is the unspoiled log, for
    // answers that are odd but still usable.
    QStringList celsius = {QStringLiteral("21.5"), QStringLiteral("-3"), QStringLiteral("0.5")};
    // Whether the component ends with every port freed: not when freePort
    // itself fails, which leaves the port as it was.
    bool portFreed = true;
};

// Lets GoogleTest show a failing case by its name instead of as raw bytes.
void PrintTo(const SweepCase &sweepCase, std::ostream *out)
{
    *out << sweepCase.name;
}

// The injection that makes the given call of an operation fail. failing("getAt", 5) gives
// {"operation": "getAt", "call": 5, "fail": "Injected fault."}. The text of the fault is the one
// that failed() expects in the message, so the two must change together.
QString failing(const char *operation, int call)
{
    return QStringLiteral(R"({"operation": "%1", "call": %2, "fail": "Injected fault."})")
        .arg(QLatin1String(operation))
        .arg(call);
}

// The injection that gives the call another result than its own. `resultJson` goes in as it
// stands, so the caller settles the JSON type: 1 is a number, "1" with its quotes is a text, and
// null is null.
QString answering(const char *operation, int call, const char *resultJson)
{
    return QStringLiteral(R"({"operation": "%1", "call": %2, "result": %3})")
        .arg(QLatin1String(operation))
        .arg(call)
        .arg(QLatin1String(resultJson));
}

// What the user reads when the call `named`, which does `action`, fails.
QString failed(const char *action, const char *named)
{
    // Both places are filled in one pass. "Reading sample 2" and "getAt(1)" give "Reading sample 2
    // failed: Injected fault. (getAt(1))".
    return QStringLiteral("%1 failed: Injected fault. (%2)").arg(QLatin1String(action), QLatin1String(named));
}

// One case for each operation in the table, failing in the second download. They all expect the
// error message, the old table and a download that works afterwards; freePort is added by itself
// because it alone leaves the port taken.
std::vector<SweepCase> failureCases()
{
    std::vector<SweepCase> cases;
    // `operation` and `call` choose where the fault strikes; `action` and `named` are the words
    // the user must read. A name carries its argument where the message shows one, as in
    // targetFamily(33).
    const struct
    {
        const char *operation;
        int call;
        const char *named;
        // Begins the sentence that the user reads. Samples count from 1 here and from 0 in
        // `named`, so getAt(1) reads sample 2.
        const char *action;
    } operations[] = {
        {"openAdapter", 2, "openAdapter", "Opening the bus adapter"},
        {"targetFamily", 2, "targetFamily(33)", "Choosing the kind of device to look for"},
        {"beginExclusive", 2, "beginExclusive", "Taking sole use of the bus adapter"},
        {"Reset", 2, "Reset", "Resetting the bus"},
        {"setSearchAllDevices", 2, "setSearchAllDevices", "Preparing the search of the bus"},
        {"findFirstDevice", 2, "findFirstDevice", "Searching the bus for a logger"},
        {"newLoggerDevice", 2, "newLoggerDevice", "Preparing to talk to the logger"},
        {"getAddressAsString", 2, "getAddressAsString", "Reading the logger's address"},
        {"attach", 2, "attach", "Connecting to the logger"},
        {"readRecordingState", 2, "readRecordingState", "Reading the logger's recording"},
        {"getRecordingStartMillis", 2, "getRecordingStartMillis", "Reading when the recording started"},
        {"getFirstSampleOffsetMillis", 2, "getFirstSampleOffsetMillis", "Reading when the first sample was taken"},
        {"getSampleIntervalMinutes", 2, "getSampleIntervalMinutes", "Reading the sample interval"},
        {"getSampleLog", 2, "getSampleLog", "Opening the logger's samples"},
        {"getSize", 4, "getSize", "Reading the number of samples"},
        {"getSize", 6, "getSize", "Reading the number of samples"},
        {"getAt", 5, "getAt(1)", "Reading sample 2"},
        {"rawToCelsius", 5, "rawToCelsius(74)", "Turning the raw value 74 into degrees Celsius"},
        {"endExclusive", 2, "endExclusive", "Ending sole use of the bus adapter"},
    };
    for (const auto &op : operations) {
        // The call number is part of the name because getSize is listed twice: getSizeFails4 is
        // the first of the second download's three requests, getSizeFails6 the last. Without the
        // number the two names would clash. The members left out keep their defaults, so the port
        // must end up freed even when endExclusive fails.
        cases.push_back({std::string(op.operation) + "Fails" + std::to_string(op.call),
                         failing(op.operation, op.call), Outcome::Error, failed(op.action, op.named)});
    }
    // Built apart from the others so that portFreed can be changed before the case is added.
    SweepCase freePort{"freePortFails2", failing("freePort", 2), Outcome::Error, failed("Giving the bus adapter back", "freePort")};
    freePort.portFreed = false;
    cases.push_back(freePort);
    return cases;
}

// Each result the program converts, given each wrong kind of answer.
std::vector<SweepCase> answerCases()
{
    // A wrong answer that must end in an error message containing `fragment`. The fragment can be
    // a whole sentence or, where the rest of the message does not matter to the case, a part of
    // it.
    const auto error = [](const char *name, const char *operation, int call, const char *result,
                          const QString &fragment) {
        return SweepCase{name, answering(operation, call, result), Outcome::Error, fragment};
    };
    // An answer that counts as "nothing found". Just findFirstDevice can say that, so the
    // operation and its second call are fixed here.
    const auto noDevice = [](const char *name, const char *result) {
        return SweepCase{name, answering("findFirstDevice", 2, result), Outcome::NoDevice};
    };
    // An answer that is accepted. It takes finished injections instead of one operation and
    // result, because a changed size needs three of them; the column to expect is given each time.
    const auto rows = [](const char *name, const QString &injections, QStringList celsius) {
        return SweepCase{name, injections, Outcome::Rows, QString(), std::move(celsius)};
    };
    // The column of the undisturbed log, for answers that are converted to the value they replace
    // or to one that shows the same.
    const QStringList seeded{QStringLiteral("21.5"), QStringLiteral("-3"), QStringLiteral("0.5")};
    // Results written as an object with a type say what plain JSON cannot: an empty value, NaN,
    // infinity, or an integer of exactly 64 bits.
    const char empty[] = R"({"type": "empty"})";
    const char nan[] = R"({"type": "double", "value": "nan"})";
    const char inf[] = R"({"type": "double", "value": "inf"})";
    // 2^64 - 1, which a double cannot hold exactly; the AddressHugeNumber case wants all twenty
    // digits back in the message.
    const char maxUint64[] = R"({"type": "uint64", "value": "18446744073709551615"})";
    // Gives all three size requests of the second download, calls 4 to 6, the same answer. The
    // answers are compared with one another, as the SizeChanging case shows, so changing just one
    // would end in the message about disagreement and not reach what these cases are after.
    const auto allSizes = [](const char *result) {
        return QStringList{answering("getSize", 4, result), answering("getSize", 5, result),
                           answering("getSize", 6, result)}
            .join(u',');
    };

    // Call 5 of getAt and rawToCelsius is the second download's second sample, hence getAt(1), raw
    // value 74 and "sample 2". RawNumberText turns that value into 100, and 100 * 0.5 - 40 shows
    // as 10. The interval has two limits: 70000 fits 32 bits but not 16 and is reported in
    // minutes, while 1e300 already fails the 32-bit range. SizeZero changes just the first of the
    // three answers, and the full table is still expected. SizeHugeNumber claims 2^40 samples and
    // fails at the fourth, getAt(3), since the log holds three.
    return {
        noDevice("FoundNull", "null"),
        noDevice("FoundEmpty", empty),
        noDevice("FoundFalseText", R"("false")"),
        noDevice("FoundZero", "0"),
        error("FoundNaN", "findFirstDevice", 2, nan,
              QStringLiteral("Searching the bus for a logger failed: the answer is not a truth value: nan. (findFirstDevice)")),
        error("FoundText", "findFirstDevice", 2, R"("maybe")",
              QStringLiteral("Searching the bus for a logger failed: the answer is not a truth value: \"maybe\". (findFirstDevice)")),
        rows("FoundHugeNumber", answering("findFirstDevice", 2, "1e300"), seeded),
        rows("FoundNumberText", answering("findFirstDevice", 2, R"("1")"), seeded),

        error("AddressNull", "getAddressAsString", 2, "null",
              QStringLiteral("Reading the logger's address failed: the answer holds no value. (getAddressAsString)")),
        error("AddressEmpty", "getAddressAsString", 2, empty,
              QStringLiteral("Reading the logger's address failed: the answer holds no value. (getAddressAsString)")),
        error("AddressTruthValue", "getAddressAsString", 2, "true",
              QStringLiteral("Connecting to the logger failed: attach: no device with the address \"true\"")),
        error("AddressText", "getAddressAsString", 2, R"("not-an-address")",
              QStringLiteral("Connecting to the logger failed: attach: no device with the address \"not-an-address\"")),
        error("AddressHugeNumber", "getAddressAsString", 2, maxUint64,
              QStringLiteral("no device with the address \"18446744073709551615\"")),
        rows("AddressLowerCase", answering("getAddressAsString", 2, R"("5e000000123a4521")"), seeded),

        error("StartNull", "getRecordingStartMillis", 2, "null",
              QStringLiteral("Reading when the recording started failed: the answer holds no value. (getRecordingStartMillis)")),
        error("StartEmpty", "getRecordingStartMillis", 2, empty,
              QStringLiteral("Reading when the recording started failed: the answer holds no value. (getRecordingStartMillis)")),
        error("StartTruthValue", "getRecordingStartMillis", 2, "true",
              QStringLiteral("Reading when the recording started failed: the answer is not a number: true. (getRecordingStartMillis)")),
        error("StartText", "getRecordingStartMillis", 2, R"("5x000")",
              QStringLiteral("Reading when the recording started failed: \"5x000\" is not a count of milliseconds. (getRecordingStartMillis)")),
        error("StartShortText", "getRecordingStartMillis", 2, R"("000")",
              QStringLiteral("Reading when the recording started failed: \"000\" is not a count of milliseconds. (getRecordingStartMillis)")),
        error("StartBeyond64Bits", "getRecordingStartMillis", 2, R"("99999999999999999999000")",
              QStringLiteral("Reading when the recording started failed: \"99999999999999999999000\" is a count of "
                             "milliseconds beyond the dates that can be shown. (getRecordingStartMillis)")),
        error("StartHugeNumber", "getRecordingStartMillis", 2, "1e300",
              QStringLiteral("milliseconds beyond the dates that can be shown.")),
        error("StartInfinite", "getRecordingStartMillis", 2, inf,
              QStringLiteral("Reading when the recording started failed: the answer is not a finite number: inf. (getRecordingStartMillis)")),
        rows("StartWholeNumber", answering("getRecordingStartMillis", 2, "1700049600000"), seeded),

        error("OffsetNull", "getFirstSampleOffsetMillis", 2, "null",
              QStringLiteral("Reading when the first sample was taken failed: the answer holds no value. (getFirstSampleOffsetMillis)")),
        error("OffsetEmpty", "getFirstSampleOffsetMillis", 2, empty,
              QStringLiteral("Reading when the first sample was taken failed: the answer holds no value. (getFirstSampleOffsetMillis)")),
        error("OffsetTruthValue", "getFirstSampleOffsetMillis", 2, "true",
              QStringLiteral("Reading when the first sample was taken failed: the answer is not a number: true. (getFirstSampleOffsetMillis)")),
        error("OffsetText", "getFirstSampleOffsetMillis", 2, R"("soon")",
              QStringLiteral("Reading when the first sample was taken failed: the answer is not a number: \"soon\". (getFirstSampleOffsetMillis)")),
        error("OffsetOtherLocalesSeparator", "getFirstSampleOffsetMillis", 2, R"("300000,5")",
              QStringLiteral("Reading when the first sample was taken failed: the answer is not a number: \"300000,5\". (getFirstSampleOffsetMillis)")),
        error("OffsetNaN", "getFirstSampleOffsetMillis", 2, nan,
              QStringLiteral("Reading when the first sample was taken failed: the answer is not a finite number: nan. (getFirstSampleOffsetMillis)")),
        error("OffsetHugeNumber", "getFirstSampleOffsetMillis", 2, "1e300",
              QStringLiteral("The first-sample offset of 1e+300 milliseconds puts the first sample "
                             "beyond the dates that can be shown.")),
        rows("OffsetNumberText", answering("getFirstSampleOffsetMillis", 2, R"("300000.4")"), seeded),

        error("IntervalNull", "getSampleIntervalMinutes", 2, "null",
              QStringLiteral("Reading the sample interval failed: the answer holds no value. (getSampleIntervalMinutes)")),
        error("IntervalEmpty", "getSampleIntervalMinutes", 2, empty,
              QStringLiteral("Reading the sample interval failed: the answer holds no value. (getSampleIntervalMinutes)")),
        error("IntervalTruthValue", "getSampleIntervalMinutes", 2, "false",
              QStringLiteral("Reading the sample interval failed: the answer is not a whole number: false. (getSampleIntervalMinutes)")),
        error("IntervalText", "getSampleIntervalMinutes", 2, R"("ten")",
              QStringLiteral("Reading the sample interval failed: the answer is not a whole number: \"ten\". (getSampleIntervalMinutes)")),
        error("IntervalBeyond16Bits", "getSampleIntervalMinutes", 2, "70000",
              QStringLiteral("Reading the sample interval failed: 70000 minutes is outside the "
                             "range -32768 to 32767. (getSampleIntervalMinutes)")),
        error("IntervalHugeNumber", "getSampleIntervalMinutes", 2, "1e300",
              QStringLiteral("Reading the sample interval failed: the answer is outside the range "
                             "-2147483648 to 2147483647: 1e+300. (getSampleIntervalMinutes)")),
        rows("IntervalNumberText", answering("getSampleIntervalMinutes", 2, R"("10")"), seeded),

        error("SizeNull", "getSize", 4, "null",
              QStringLiteral("Reading the number of samples failed: the answer holds no value. (getSize)")),
        error("SizeEmpty", "getSize", 4, empty,
              QStringLiteral("Reading the number of samples failed: the answer holds no value. (getSize)")),
        error("SizeTruthValue", "getSize", 4, "true",
              QStringLiteral("Reading the number of samples failed: the answer is not a count: true. (getSize)")),
        error("SizeText", "getSize", 4, R"("many")",
              QStringLiteral("Reading the number of samples failed: the answer is not a count: \"many\". (getSize)")),
        error("SizeNegative", "getSize", 4, "-1",
              QStringLiteral("Reading the number of samples failed: the answer is not a count of 0 or more: -1. (getSize)")),
        error("SizeChanging", "getSize", 6, "4",
              QStringLiteral("Reading the number of samples failed: the answers do not agree: 3, 3 and 4. (getSize)")),
        // A log that claims more than it holds is read until it fails, with
        // nothing set aside for the samples it only claims.
        {"SizeHugeNumber", allSizes(R"({"type": "int64", "value": "1099511627776"})"), Outcome::Error,
         QStringLiteral("Reading sample 4 failed: getAt(3): the log holds 3 samples")},
        {"SizeBeyondTheDates", allSizes(R"({"type": "int64", "value": "9223372036854775807"})"),
         Outcome::Error,
         QStringLiteral("The log's 9223372036854775807 samples at intervals of 10 minutes run "
                        "beyond the dates that can be shown.")},
        rows("SizeNumberText", allSizes(R"("3")"), seeded),
        rows("SizeZero", answering("getSize", 4, "0"), seeded),

        error("RawNull", "getAt", 5, "null",
              QStringLiteral("Reading sample 2 failed: the answer holds no value. (getAt(1))")),
        error("RawEmpty", "getAt", 5, empty,
              QStringLiteral("Reading sample 2 failed: the answer holds no value. (getAt(1))")),
        error("RawTruthValue", "getAt", 5, "true",
              QStringLiteral("Reading sample 2 failed: the answer is not a whole number: true. (getAt(1))")),
        error("RawText", "getAt", 5, R"("abc")",
              QStringLiteral("Reading sample 2 failed: the answer is not a whole number: \"abc\". (getAt(1))")),
        error("RawBeyond32Bits", "getAt", 5, "3000000000",
              QStringLiteral("Reading sample 2 failed: the answer is outside the range -2147483648 to "
                             "2147483647: 3000000000. (getAt(1))")),
        error("RawHugeNumber", "getAt", 5, "1e30",
              QStringLiteral("Reading sample 2 failed: the answer is outside the range -2147483648 to "
                             "2147483647: 1e+30. (getAt(1))")),
        rows("RawNumberText", answering("getAt", 5, R"("100")"),
             {QStringLiteral("21.5"), QStringLiteral("10"), QStringLiteral("0.5")}),

        error("CelsiusNull", "rawToCelsius", 5, "null",
              QStringLiteral("Turning the raw value 74 into degrees Celsius failed: the answer holds no value. (rawToCelsius(74))")),
        error("CelsiusEmpty", "rawToCelsius", 5, empty,
              QStringLiteral("Turning the raw value 74 into degrees Celsius failed: the answer holds no value. (rawToCelsius(74))")),
        error("CelsiusTruthValue", "rawToCelsius", 5, "true",
              QStringLiteral("Turning the raw value 74 into degrees Celsius failed: the answer is not a number: true. (rawToCelsius(74))")),
        error("CelsiusText", "rawToCelsius", 5, R"("warm")",
              QStringLiteral("Turning the raw value 74 into degrees Celsius failed: the answer is not a number: \"warm\". (rawToCelsius(74))")),
        error("CelsiusOtherLocalesSeparator", "rawToCelsius", 5, R"("-3,5")",
              QStringLiteral("Turning the raw value 74 into degrees Celsius failed: the answer is not a number: \"-3,5\". (rawToCelsius(74))")),
        error("CelsiusNaN", "rawToCelsius", 5, nan,
              QStringLiteral("Turning the raw value 74 into degrees Celsius failed: the answer is not a finite number: nan. (rawToCelsius(74))")),
        error("CelsiusInfinite", "rawToCelsius", 5, inf,
              QStringLiteral("Turning the raw value 74 into degrees Celsius failed: the answer is not a finite number: inf. (rawToCelsius(74))")),
        rows("CelsiusHugeNumber", answering("rawToCelsius", 5, "1e300"),
             {QStringLiteral("21.5"), QStringLiteral("1E+300"), QStringLiteral("0.5")}),
        rows("CelsiusNumberText", answering("rawToCelsius", 5, R"("-3.25")"),
             {QStringLiteral("21.5"), QStringLiteral("-3.25"), QStringLiteral("0.5")}),
    };
}

// GoogleTest builds a new fixture for each case, so settings and messages do not carry over. The
// folder is declared first because the settings file lies in it and must be finished with before
// the folder is removed.
class FaultSweep : public ::testing::TestWithParam<SweepCase>
{
protected:
    QTemporaryDir m_dir;
    QSettings m_store{m_dir.filePath(QStringLiteral("Orvandel.conf")), QSettings::IniFormat};
    MessageCatcher m_messages;
};

// Three downloads in one window: the first sets the table that the later checks compare with, the
// second meets the injected fault, and the third shows that nothing of the fault stays behind.
TEST_P(FaultSweep, TheWindowSaysWhatFailedKeepsItsTableAndWorksAgain)
{
    const SweepCase &sweepCase = GetParam();
    // Must exist before the first download, because the component reads the file when an adapter
    // is first opened. Being declared before the window, it also outlives it.
    const BusFile bus(BusFile::threeSamples(sweepCase.injections));
    ProgramWindow program(m_store);

    program.getTemperatureLog();
    // Also empties the catcher, so the messages taken after the second download are that
    // download's own.
    ASSERT_TRUE(m_messages.take().empty());
    const TableSnapshot seeded = program.table();
    // Without rows here, the later check that the table is unchanged would pass on an empty table
    // and prove nothing.
    ASSERT_EQ(seeded.celsius,
              (QStringList{QStringLiteral("21.5"), QStringLiteral("-3"), QStringLiteral("0.5")}));

    program.getTemperatureLog();
    // Taken once and kept, since taking empties the catcher and the checks below look at the
    // messages several times.
    const std::vector<CaughtMessage> messages = m_messages.take();
    switch (sweepCase.outcome) {
    case Outcome::Error:
        // Stops the test if the count is wrong, because messages[0] is read next.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].title, QStringLiteral("Orvandel"));
        EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
        // Looks for a part of the text, as some fragments leave out how the message begins or
        // ends.
        EXPECT_TRUE(messages[0].text.contains(sweepCase.fragment))
            << "message: " << messages[0].text.toStdString()
            << "\nexpected in it: " << sweepCase.fragment.toStdString();
        // One fault, told once: giving the adapter back adds nothing to it.
        EXPECT_FALSE(messages[0].text.contains(u'\n')) << messages[0].text.toStdString();
        // Compares the whole snapshot, times as well as temperatures: a failed download must not
        // leave half of its rows behind.
        EXPECT_EQ(program.table(), seeded);
        break;
    case Outcome::NoDevice:
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, QStringLiteral("No Quillometer devices found"));
        // Finding no logger is not treated as an error, so the message carries no icon, unlike the
        // critical one above.
        EXPECT_EQ(messages[0].icon, QMessageBox::NoIcon);
        EXPECT_EQ(program.table(), seeded);
        break;
    case Outcome::Rows:
        // Reports each message by its text, which says more than a wrong count would.
        for (const CaughtMessage &message : messages)
            ADD_FAILURE() << "unexpected message: " << message.text.toStdString();
        EXPECT_EQ(program.table().celsius, sweepCase.celsius);
        // The times must match the first download even where a temperature differs. This is also
        // what holds OffsetNumberText to its result: 300000.4 ms has to show the same times as
        // 300000 ms.
        EXPECT_EQ(program.table().times, seeded.times);
        break;
    }
    EXPECT_TRUE(program.window().isVisible());
    // Compared with the case's own expectation, not simply required to be true, because after a
    // failing freePort the port is still taken.
    EXPECT_EQ(LoadedComponent::adapterReleased(), sweepCase.portFreed);

    // An injection names one call by its number, and the second download has used that number up,
    // so this download meets no fault. A new case must keep to that: a number the second download
    // does not reach would strike here.
    program.getTemperatureLog();
    for (const CaughtMessage &message : m_messages.take())
        ADD_FAILURE() << "the download after the fault says: " << message.text.toStdString();
    // Holds after accepted answers too: where RawNumberText showed 10 in the second row, -3 must
    // be back.
    EXPECT_EQ(program.table(), seeded);
}

// ValuesIn copies the cases, so the vector may be a temporary. The names come out as
// FailingOperation/FaultSweep.TheWindowSaysWhatFailedKeepsItsTableAndWorksAgain/getAtFails5, which
// a test filter can pick out.
INSTANTIATE_TEST_SUITE_P(FailingOperation, FaultSweep, ::testing::ValuesIn(failureCases()),
                         [](const auto &info) { return info.param.name; });
// The second list runs through the same test under its own prefix, so its names need to be unique
// just among themselves.
INSTANTIATE_TEST_SUITE_P(WrongAnswer, FaultSweep, ::testing::ValuesIn(answerCases()),
                         [](const auto &info) { return info.param.name; });

} // namespace
} // namespace orvandel::hardening
