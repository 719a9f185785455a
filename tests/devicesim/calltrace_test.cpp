/*
 * Exercises the call trace of the simulated device from three sides: whole runs driven through a
 * provider, the text of single lines, and concurrent writes. A call on the adapter, logger or log
 * object leads to one line appended to a text file, and the tests compare that file's bytes. A
 * line has four tab-separated fields: operation, argument, outcome, and answer or error text. The
 * environment variables have to be set before fromEnvironment reads them, so they are held in
 * scoped objects declared ahead of the provider.
 */
#include "testbus.h"

#include "devicesim/calltrace.h"
#include "devicesim/simulatedprovider.h"

#include "platform/deviceaccesserror.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <thread>
#include <vector>

namespace orvandel::devicesim {
namespace {

using platform::DeviceAccessError;
using testsupport::ScopedEnvironment;

// Gives an empty array when the file cannot be opened, so a trace that was never written shows up
// as a failed comparison in the calling test.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

TEST(CallTrace, RecordsEveryCallOfARunInOrderAsItGoes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString busPath = folder.filePath(QStringLiteral("bus.json"));
    QFile bus(busPath);
    ASSERT_TRUE(bus.open(QIODevice::WriteOnly));
    // In this raw string \n and \t stay two characters each; the JSON parser turns them into a
    // real line break and tab. The failure message thus holds characters that would break the line
    // format, and the expected trace shows them escaped again.
    bus.write(R"({"devices": [{"address": "5E000000123A4521", "recording": {
        "startMillis": "1700049600000", "generated": {"size": 3, "ramp": {"start": 60, "step": 1}}}}],
        "injections": [{"operation": "getAt", "index": 1, "fail": "Checksum error.\nRetry\tlater."}]})");
    bus.close();
    // Appended to, never replaced: what another run wrote stays.
    const QString tracePath = folder.filePath(QStringLiteral("trace.txt"));
    QFile earlier(tracePath);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier line\n");
    earlier.close();

    const ScopedEnvironment busVariable(SimulatedProvider::busVariable, busPath.toLocal8Bit());
    const ScopedEnvironment traceVariable(CallTrace::variable, tracePath.toLocal8Bit());
    const auto provider = SimulatedProvider::fromEnvironment(QDateTime());

    auto adapter = provider->openAdapter();
    adapter->targetFamily(33);
    adapter->beginExclusive(true);
    // Each line is in the file as soon as its call has returned.
    EXPECT_EQ(contentsOf(tracePath), "earlier line\n"
                                     "openAdapter\t\treturned\t\n"
                                     "targetFamily\t33\treturned\t\n"
                                     "beginExclusive\ttrue\treturned\t\n");

    adapter->Reset();
    adapter->setSearchAllDevices();
    adapter->findFirstDevice();
    const QString address = adapter->getAddressAsString().toString();
    auto logger = provider->newLoggerDevice();
    logger->attach(*adapter, address);
    const auto state = logger->readRecordingState();
    logger->getRecordingStartMillis(*state);
    logger->getFirstSampleOffsetMillis(*state);
    logger->getSampleIntervalMinutes(*state);
    const auto log = logger->getSampleLog(*state);
    log->getSize();
    logger->rawToCelsius(log->getAt(0).toInt());
    // Index 1 fails through the injection although the log has it; index 3 fails because three
    // samples end at index 2. Both leave a failed line with the message in the fourth field.
    EXPECT_THROW(log->getAt(1), DeviceAccessError);
    EXPECT_THROW(log->getAt(3), DeviceAccessError);
    adapter->endExclusive();
    adapter->freePort();
    EXPECT_THROW(adapter->endExclusive(), DeviceAccessError);

    EXPECT_EQ(contentsOf(tracePath),
              "earlier line\n"
              "openAdapter\t\treturned\t\n"
              "targetFamily\t33\treturned\t\n"
              "beginExclusive\ttrue\treturned\t\n"
              "Reset\t\treturned\t\n"
              "setSearchAllDevices\t\treturned\t\n"
              "findFirstDevice\t\tanswered\tbool:true\n"
              "getAddressAsString\t\tanswered\tstring:5E000000123A4521\n"
              "newLoggerDevice\t\treturned\t\n"
              "attach\t5E000000123A4521\treturned\t\n"
              "readRecordingState\t\treturned\t\n"
              "getRecordingStartMillis\t\tanswered\tstring:1700049600000\n"
              "getFirstSampleOffsetMillis\t\tanswered\tstring:0\n"
              "getSampleIntervalMinutes\t\tanswered\tint:10\n"
              "getSampleLog\t\treturned\t\n"
              "getSize\t\tanswered\tint:3\n"
              "getAt\t0\tanswered\tint:60\n"
              "rawToCelsius\t60\tanswered\tdouble:3.75\n"
              "getAt\t1\tfailed\tChecksum error.\\nRetry\\tlater.\n"
              "getAt\t3\tfailed\tgetAt(3): the log holds 3 samples (indexes 0 to 2).\n"
              "endExclusive\t\treturned\t\n"
              "freePort\t\treturned\t\n"
              "endExclusive\t\tfailed\tendExclusive: the adapter's port has been freed.\n");
}

TEST(CallTrace, AFailedOpenIsTracedToo)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString busPath = folder.filePath(QStringLiteral("absent.json"));
    const QString tracePath = folder.filePath(QStringLiteral("trace.txt"));
    // The trace is handed over directly here. Constructing the provider with a missing bus file
    // does not throw: the error comes from openAdapter, so it belongs to that call and gets its
    // line.
    SimulatedProvider provider(busPath, {}, std::make_shared<CallTrace>(tracePath));
    EXPECT_THROW(provider.openAdapter(), DeviceAccessError);
    EXPECT_EQ(contentsOf(tracePath),
              QStringLiteral("openAdapter\t\tfailed\tThe bus description \"%1\" cannot be read: "
                             "No such file or directory.\n")
                  .arg(busPath)
                  .toUtf8());
}

TEST(CallTrace, WritesAnswersWithTheirTypesAndKeepsEachOnItsLine)
{
    struct Case
    {
        QVariant answer;
        const char *line;
    };
    // The type prefix tells apart values that may print alike. An invalid QVariant is "empty"
    // while one holding nullptr is "null". Backslashes are doubled so that an escaped tab differs
    // from a backslash followed by t. The last literal is split because C++ would otherwise read
    // the C as one more hex digit of \xb0.
    const Case cases[] = {
        {QVariant(), "getAt\t7\tanswered\tempty"},
        {QVariant::fromValue(nullptr), "getAt\t7\tanswered\tnull"},
        {QVariant(false), "getAt\t7\tanswered\tbool:false"},
        {QVariant(-5), "getAt\t7\tanswered\tint:-5"},
        {QVariant(qlonglong(5000000000)), "getAt\t7\tanswered\tint64:5000000000"},
        {QVariant(std::numeric_limits<qulonglong>::max()), "getAt\t7\tanswered\tuint64:18446744073709551615"},
        {QVariant(0.1), "getAt\t7\tanswered\tdouble:0.1"},
        {QVariant(1e30), "getAt\t7\tanswered\tdouble:1e+30"},
        {QVariant(std::nan("")), "getAt\t7\tanswered\tdouble:nan"},
        {QVariant(-std::numeric_limits<double>::infinity()), "getAt\t7\tanswered\tdouble:-inf"},
        {QVariant(QStringLiteral("a\tb\\c\nd\re")), "getAt\t7\tanswered\tstring:a\\tb\\\\c\\nd\\re"},
        {QVariant(QStringLiteral("\u00b0C")), "getAt\t7\tanswered\tstring:\xc2\xb0" "C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // line() returns no line break at its end, unlike the lines in the file.
        EXPECT_EQ(CallTrace::line(Operation::GetAt, QStringLiteral("7"), CallTrace::Outcome::Answered,
                                  CallTrace::answerText(c.answer)),
                  QByteArray(c.line));
    }
    // Arguments and error messages are escaped in the same way as answers, so a tab or line break
    // in them cannot add a field or a line.
    EXPECT_EQ(CallTrace::line(Operation::Attach, QStringLiteral("odd\taddress"), CallTrace::Outcome::Failed,
                              QStringLiteral("line one\nline two")),
              QByteArray("attach\todd\\taddress\tfailed\tline one\\nline two"));
}

TEST(CallTrace, CallsOnSeveralThreadsNeverShareALine)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString tracePath = folder.filePath(QStringLiteral("trace.txt"));
    CallTrace trace(tracePath);
    ASSERT_TRUE(trace.isOpen());

    constexpr int threads = 4;
    constexpr int linesEach = 200;
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&trace, t] {
            // Long enough that a line written in pieces would show.
            const QString argument(5000, QChar(u'a' + t));
            for (int i = 0; i < linesEach; ++i)
                trace.append(Operation::GetAt, argument, CallTrace::Outcome::Returned, {});
        });
    }
    // The lines must be complete before the file is read, and destroying a std::thread that is
    // still joinable ends the program.
    for (std::thread &thread : running)
        thread.join();

    std::map<char, int> counts;
    const QList<QByteArray> lines = contentsOf(tracePath).split('\n');
    // 4 threads times 200 lines give 800 line breaks, and splitting at them yields 801 pieces, the
    // last one empty.
    ASSERT_EQ(lines.size(), threads * linesEach + 1);
    EXPECT_TRUE(lines.last().isEmpty());
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        ASSERT_EQ(fields.size(), 4) << "line " << i;
        EXPECT_EQ(fields[0], "getAt");
        ASSERT_EQ(fields[1].size(), 5000) << "line " << i;
        // A line mixed from two threads would hold two letters, so comparing it with 5000 copies
        // of its first byte finds it. The size check above keeps the index 0 valid.
        EXPECT_EQ(fields[1], QByteArray(5000, fields[1][0])) << "line " << i;
        EXPECT_EQ(fields[2], "returned");
        ++counts[fields[1][0]];
    }
    EXPECT_EQ(counts, (std::map<char, int>{{'a', linesEach}, {'b', linesEach}, {'c', linesEach}, {'d', linesEach}}));
}

TEST(CallTrace, AFileThatCannotBeWrittenLeavesCallsUntraced)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const ScopedEnvironment busVariable(SimulatedProvider::busVariable, QByteArray());
    const ScopedEnvironment traceVariable(CallTrace::variable,
                                          folder.filePath(QStringLiteral("absent/trace.txt")).toLocal8Bit());
    // The folder "absent" does not exist, so the file cannot be created and fromEnvironment gives
    // null instead of throwing. The provider then has to work without a trace.
    EXPECT_EQ(CallTrace::fromEnvironment(), nullptr);
    const auto provider = SimulatedProvider::fromEnvironment(QDateTime::currentDateTimeUtc());
    auto adapter = provider->openAdapter();
    adapter->freePort();
    EXPECT_TRUE(provider->bus()->adapterReleased());
}

} // namespace
} // namespace orvandel::devicesim
