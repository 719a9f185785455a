// The download run against the real plugin module, found and loaded the way
// the program does it, with the simulated bus described by an example file.

#include "download/download.h"

#include "platform/deviceaccesserror.h"
#include "platform/devicecomponentloader.h"
#include "tests/support/scopedenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

namespace orvandel {
namespace {

// Has to be the name the module reads, because the path of the bus file reaches the module through
// the environment and not through a call.
const char *const busVariable = "DEVICESIM_BUS";

QString example(const char *name)
{
    return QDir(QStringLiteral(DEVICESIM_EXAMPLES_DIR)).filePath(QLatin1String(name));
}

// What the test asks of the loaded module itself: whether every adapter it
// handed out was given back.
bool adapterReleased()
{
    // Qt loads a module once per process, and a second loader for the same file gets the same root
    // object, so this asks the instance the download used. Destroying the loader does not unload
    // the module.
    QPluginLoader loader(QDir(QStringLiteral(DEVICESIM_MODULE_DIR))
                             .filePath(platform::DeviceComponentLoader::moduleFileName()));
    QObject *root = loader.instance();
    bool released = false;
    // The method is looked up by name at run time, so invokeMethod returns false if the root
    // object has no such invokable method. ADD_FAILURE is used because FAIL needs a function
    // returning void; the caller then gets false.
    if (!root || !QMetaObject::invokeMethod(root, "adapterReleased", Q_RETURN_ARG(bool, released)))
        ADD_FAILURE() << "the module does not answer adapterReleased: " << loader.errorString().toStdString();
    return released;
}

class DownloadEndToEnd : public ::testing::Test
{
protected:
    // Loads the module afresh for the bus file (null: the built-in bus) and downloads once.
    download::DownloadResult run(const QString &busFile)
    {
        // emplace destroys the earlier setting, putting the old value back, before it makes the
        // new one, so several runs in one test still restore the value from before the first. This
        // comes before createProvider so that the module finds the new path.
        m_bus.emplace(busVariable, busFile.isNull() ? QByteArray() : busFile.toLocal8Bit());
        platform::DeviceComponentLoader loader({QStringLiteral(DEVICESIM_MODULE_DIR)});
        m_provider = loader.createProvider();
        return download::download(*m_provider, [this](const QString &message) {
            m_messages << message;
            // Shown while the adapter is still held.
            EXPECT_FALSE(adapterReleased());
        });
    }

    // run() adds to this list and does not clear it; a test with several runs has to do so between
    // them.
    QStringList m_messages;

private:
    std::unique_ptr<platform::DeviceAccessProvider> m_provider;
    // What DEVICESIM_BUS said before comes back after the test.
    std::optional<testsupport::ScopedEnvironment> m_bus;
};

TEST_F(DownloadEndToEnd, ReadsTheExampleLoggersRows)
{
    const download::DownloadResult result = run(example("three-samples.json"));
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_FALSE(result.noDevice);
    EXPECT_TRUE(m_messages.isEmpty());
    ASSERT_TRUE(result.log);
    ASSERT_EQ(result.log->size(), 3);

    const QTime times[] = {QTime(12, 5), QTime(12, 15), QTime(12, 25)};
    const double celsius[] = {21.5, -3.0, 0.5};
    for (qsizetype i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // TZ is UTC for this program, so local time is the device's UTC time.
        EXPECT_EQ(result.log->localTimeAt(i), QDateTime(QDate(2023, 11, 15), times[i], Qt::LocalTime));
        EXPECT_DOUBLE_EQ(result.log->celsiusAt(i), celsius[i]);
    }
    EXPECT_TRUE(adapterReleased());
}

TEST_F(DownloadEndToEnd, ReadsTheBuiltInLoggerUpToNow)
{
    // Read before the download to give the lower limit. The samples are 600 s apart, so the newest
    // may be at most 600 s older than this: with before = 10000 the check accepts 9400 and refuses
    // 9399. The upper limit reads the clock again because time passes during the run.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const download::DownloadResult result = run(QString());
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    ASSERT_TRUE(result.log);
    ASSERT_GT(result.log->size(), 400);
    const qint64 last = result.log->secsSinceEpochAt(result.log->size() - 1);
    EXPECT_LE(last, QDateTime::currentSecsSinceEpoch());
    EXPECT_GT(last, before - 10 * 60 - 1);
    EXPECT_EQ(result.log->secsSinceEpochAt(1) - result.log->secsSinceEpochAt(0), 600);
    for (qsizetype i = 0; i < result.log->size(); ++i)
        ASSERT_TRUE(result.log->celsiusAt(i) > 2.0 && result.log->celsiusAt(i) < 9.0) << i;
    EXPECT_TRUE(adapterReleased());
}

TEST_F(DownloadEndToEnd, ExampleBusesWithoutRowsEndAsTheyShould)
{
    struct Case
    {
        const char *file;
        bool noDevice;
        const char *error;
    };
    // An empty error text means that no error may be reported; otherwise the text has to occur
    // somewhere in the message. In the failure-one-call row the message counts samples from 1 and
    // getAt from 0, so sample 6 is getAt(5). The rows with an error expect noDevice to be false: a
    // failure is not the same as finding nothing.
    const Case cases[] = {
        {"empty-bus.json", true, ""},
        {"other-families-only.json", true, ""},
        {"null-result.json", true, ""},
        {"empty-log.json", false, ""},
        {"failure-every-call.json", false, "No adapter answers on the default port."},
        {"failure-one-call.json", false, "Reading sample 6 failed: Checksum error reading sample 5. (getAt(5))"},
        {"odd-recording-values.json", false, "\"5x000\""},
        {"wrong-typed-result.json", false, "\"ten\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        m_messages.clear();
        const download::DownloadResult result = run(example(c.file));
        // Only the logger with an empty log gives a log: an empty one.
        const bool emptyLog = QLatin1String(c.file) == QLatin1String("empty-log.json");
        EXPECT_EQ(result.log.has_value(), emptyLog);
        if (result.log) {
            EXPECT_TRUE(result.log->isEmpty());
        }
        EXPECT_EQ(result.noDevice, c.noDevice);
        EXPECT_EQ(m_messages, c.noDevice ? QStringList{download::noDeviceMessage()} : QStringList{});
        if (*c.error)
            EXPECT_TRUE(result.error.contains(QLatin1String(c.error))) << result.error.toStdString();
        else
            EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        // Checked after failures as well: the adapter has to come back even when a call fails
        // halfway.
        EXPECT_TRUE(adapterReleased());
    }
}

TEST_F(DownloadEndToEnd, AMalformedBusFileIsReportedByTheDownload)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bus.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"devices": [{"family": "ten"}]})");
    file.close();

    // The module still loads and gives a provider; the bad description surfaces in openAdapter and
    // ends up in result.error. The message has to name the call, the file and the field.
    const download::DownloadResult result = run(path);
    EXPECT_FALSE(result.log);
    EXPECT_TRUE(result.error.contains(QStringLiteral("openAdapter"))) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(path)) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(QStringLiteral("devices[0].family"))) << result.error.toStdString();
}

// The trace is how a test in another process follows a run of the program.
TEST_F(DownloadEndToEnd, TracesTheCallsOfTheDownloadInOrder)
{
    const char *const traceVariable = "DEVICESIM_TRACE";
    // An unset variable has to be unset again rather than left empty, so whether it was set is
    // remembered apart from its value.
    const bool hadTrace = qEnvironmentVariableIsSet(traceVariable);
    const QByteArray previousTrace = qgetenv(traceVariable);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    // Just the operation names of these 17 lines are compared. The three getSize calls at the end
    // count too: one more or fewer fails the size check below.
    const QStringList search = {QStringLiteral("openAdapter"), QStringLiteral("targetFamily"),
                                QStringLiteral("beginExclusive"), QStringLiteral("Reset"),
                                QStringLiteral("setSearchAllDevices"), QStringLiteral("findFirstDevice"),
                                QStringLiteral("newLoggerDevice"), QStringLiteral("getAddressAsString"),
                                QStringLiteral("attach"), QStringLiteral("readRecordingState"),
                                QStringLiteral("getRecordingStartMillis"),
                                QStringLiteral("getFirstSampleOffsetMillis"),
                                QStringLiteral("getSampleIntervalMinutes"), QStringLiteral("getSampleLog"),
                                QStringLiteral("getSize"), QStringLiteral("getSize"), QStringLiteral("getSize")};
    // These lines are compared whole. A reading is converted before the next is fetched, and the
    // values fit raw / 2 - 40: 123 gives 21.5, 74 gives -3 and 81 gives 0.5.
    const QStringList sampleReads = {QStringLiteral("getAt\t0\tanswered\tint:123"),
                                     QStringLiteral("rawToCelsius\t123\tanswered\tdouble:21.5"),
                                     QStringLiteral("getAt\t1\tanswered\tint:74"),
                                     QStringLiteral("rawToCelsius\t74\tanswered\tdouble:-3"),
                                     QStringLiteral("getAt\t2\tanswered\tint:81"),
                                     QStringLiteral("rawToCelsius\t81\tanswered\tdouble:0.5")};
    // Exclusive use ends before the port is freed, as endExclusive fails once the port is free.
    // The trailing tab stands before an empty fourth field.
    const QStringList giveBack = {QStringLiteral("endExclusive\t\treturned\t"),
                                  QStringLiteral("freePort\t\treturned\t")};

    const QString tracePath = folder.filePath(QStringLiteral("trace.txt"));
    qputenv(traceVariable, tracePath.toLocal8Bit());
    const download::DownloadResult result = run(example("three-samples.json"));
    // Restored before the assertion below, which could leave the test early and keep the variable
    // changed for later tests.
    if (hadTrace)
        qputenv(traceVariable, previousTrace);
    else
        qunsetenv(traceVariable);
    ASSERT_TRUE(result.log);

    QFile trace(tracePath);
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(trace.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), search.size() + sampleReads.size() + giveBack.size());
    for (qsizetype i = 0; i < search.size(); ++i)
        EXPECT_EQ(lines[i].section(u'\t', 0, 0), search[i]) << "line " << i;
    EXPECT_EQ(lines.mid(search.size(), sampleReads.size()), sampleReads);
    EXPECT_EQ(lines.mid(search.size() + sampleReads.size()), giveBack);
}

TEST_F(DownloadEndToEnd, AMissingModuleIsALoadError)
{
    QTemporaryDir emptyFolder;
    platform::DeviceComponentLoader loader({emptyFolder.path()});
    // A try block instead of EXPECT_THROW, because the message has to be looked at: it must name
    // the module file.
    try {
        loader.createProvider();
        FAIL() << "no error";
    } catch (const platform::DeviceAccessError &error) {
        EXPECT_TRUE(error.message().contains(platform::DeviceComponentLoader::moduleFileName()))
            << error.what();
    }
}

} // namespace
} // namespace orvandel

int main(int argc, char **argv)
{
    // Rows are checked against UTC wall-clock times.
    qputenv("TZ", "UTC");
    // Makes the C library take over the new TZ, before the tests convert any time.
    tzset();
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
