// orvandel-export run as a user or a script runs it, with the simulated
// device component from beside it and a bus described by an example file.

#include "cli/exitcode.h"
#include "cli/exportcommand.h"
#include "platform/devicecomponentloader.h"

#include "tests/support/qtprinters.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPluginLoader>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <tuple>
#include <utility>

namespace orvandel::cli {
namespace {

// Joins a description's file name to the examples folder fixed when the tests are built, so the
// working directory plays no part. Whether the file exists is not checked, and the case with
// "no-such-bus.json" depends on that: it needs a well-formed path to nothing.
QString example(const char *name)
{
    return QDir(QStringLiteral(DEVICESIM_EXAMPLES_DIR)).filePath(QLatin1String(name));
}

// What a run left behind. finish() fills it by position, so the order of the fields must stay exit
// code, standard output, standard error. The -1 marks a run whose result was never filled in.
struct Finished
{
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Each test gets a fixture of its own, and with it an empty home and so no archive and no stored
// settings. Within a test all runs share that home, so what one run archives the next one finds.
// run() is environment(), start() and finish() in a row; tests that need another variable, a
// redirected stream or a signal in between call these steps themselves.
class ExportProgramTest : public ::testing::Test
{
protected:
    // Neither the user's zone and locale nor their bus description.
    QProcessEnvironment environment(const QString &bus, const char *locale = "en_US.UTF-8") const
    {
        // Starts from an empty environment, not from a copy of the tester's, so a variable such as
        // ORVANDEL_ARCHIVE or DEVICESIM_TRACE set in the tester's shell cannot reach the program.
        // What the program needs has to be inserted here or by the test.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        // The report's GUI application warns on standard error without one.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        // The expected times rest on this zone: 12:05 UTC on 15 November is 13:05 with the offset
        // +01:00. Another zone would change the rows of nearly every format.
        env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
        // LC_ALL overrides LANG and the other LC_ variables, so this one entry settles decimal
        // signs and date forms: 21.5 under en_US, 21,5 under de_DE.
        env.insert(QStringLiteral("LC_ALL"), QLatin1String(locale));
        // Null and empty differ here: QString() leaves the variable unset, as the tests do for
        // commands that work on the archive alone, while an empty but non-null string would still
        // be inserted.
        if (!bus.isNull())
            env.insert(QStringLiteral("DEVICESIM_BUS"), bus);
        return env;
    }

    // The fatal assertion needs a function that returns void, which is why the process comes in by
    // reference. It also ends just this function: after a failed start the caller goes on to
    // finish(), where the wait fails as well. The last parameter lets a test run a copy of the
    // program from another folder.
    static void start(QProcess &process, const QStringList &arguments, const QProcessEnvironment &env,
                      const QString &program = QStringLiteral(ORVANDEL_EXPORT_PROGRAM))
    {
        // Has to come before start(): a process takes its environment when it is launched, and a
        // later change would not reach it.
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
    }

    // Waits up to a minute, then collects the result. The exit code means something only after a
    // normal exit, so death by a signal is reported as a failure here, and a test that expects
    // such a death must not use this function. The checks are non-fatal because a value has to be
    // returned. A stream the test has redirected elsewhere comes back empty.
    static Finished finish(QProcess &process)
    {
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // Pass QString() as the bus for a command that should need no device. The process lives just
    // for this call, so nothing but the files under the home carries over to the next run.
    Finished run(const QStringList &arguments, const QString &bus, const char *locale = "en_US.UTF-8")
    {
        QProcess process;
        start(process, arguments, environment(bus, locale));
        return finish(process);
    }

    // Both folders are deleted with the fixture. The archive, the settings and some tests' output
    // files lie under this one.
    QTemporaryDir m_home;
    // Kept apart from the home because one test asserts that the home stays completely empty; a
    // runtime folder inside it would break that check.
    QTemporaryDir m_runtime;
};

// One home serves the whole table, so the later cases meet the archive that the first download
// left. The empty errors expected of the repeated downloads therefore also show that finding the
// recording already archived is no cause for a message.
TEST_F(ExportProgramTest, ExitCodesAndWhatGoesWhere)
{
    // All successful downloads with rows use the same three samples: 21.5, -3 and 0.5 °C. In
    // Fahrenheit they are 21.5 × 1.8 + 32 = 70.7, -3 × 1.8 + 32 = 26.6 and 0.5 × 1.8 + 32 = 32.9.
    // The machine CSV is expected byte for byte the same under German and with --unit=F, since
    // scripts parse it, while the other formats follow locale and unit.
    const struct
    {
        const char *what;
        QStringList arguments;
        // A file name for example(), not a path.
        const char *bus;
        const char *locale;
        int exitCode;
        const char *output; // exactly, or its start when it ends in "..."
        const char *errors; // the same
    } cases[] = {
        {"machine CSV", {}, "three-samples.json", "en_US.UTF-8", ExitCode::Written,
         "time,utc,celsius\r\n"
         "2023-11-15T13:05:00+01:00,2023-11-15T12:05:00Z,21.5\r\n"
         "2023-11-15T13:15:00+01:00,2023-11-15T12:15:00Z,-3\r\n"
         "2023-11-15T13:25:00+01:00,2023-11-15T12:25:00Z,0.5\r\n",
         ""},
        {"machine CSV is the same in German", {QStringLiteral("--format=csv")}, "three-samples.json",
         "de_DE.UTF-8", ExitCode::Written,
         "time,utc,celsius\r\n"
         "2023-11-15T13:05:00+01:00,2023-11-15T12:05:00Z,21.5\r\n"
         "2023-11-15T13:15:00+01:00,2023-11-15T12:15:00Z,-3\r\n"
         "2023-11-15T13:25:00+01:00,2023-11-15T12:25:00Z,0.5\r\n",
         ""},
        {"spreadsheet in German", {QStringLiteral("--format"), QStringLiteral("spreadsheet")},
         "three-samples.json", "de_DE.UTF-8", ExitCode::Written,
         "\xEF\xBB\xBFTime;Deg. Celsius\r\n15.11.2023 13:05:00;21,5\r\n15.11.2023 13:15:00;-3\r\n"
         "15.11.2023 13:25:00;0,5\r\n",
         ""},
        {"tsv", {QStringLiteral("-f"), QStringLiteral("tsv")}, "three-samples.json", "en_US.UTF-8",
         ExitCode::Written,
         "Time\tDeg. Celsius\n11/15/2023 1:05:00 PM\t21.5\n11/15/2023 1:15:00 PM\t-3\n11/15/2023 1:25:00 PM\t0.5\n",
         ""},
        {"table", {QStringLiteral("--format=table")}, "three-samples.json", "en_US.UTF-8", ExitCode::Written,
         "Time                   Deg. Celsius\n"
         "---------------------  ------------\n"
         "11/15/2023 1:05:00 PM          21.5\n"
         "11/15/2023 1:15:00 PM            -3\n"
         "11/15/2023 1:25:00 PM           0.5\n"
         "3 samples\n",
         ""},
        {"machine CSV stays in degrees Celsius", {QStringLiteral("--unit=F")}, "three-samples.json",
         "en_US.UTF-8", ExitCode::Written,
         "time,utc,celsius\r\n"
         "2023-11-15T13:05:00+01:00,2023-11-15T12:05:00Z,21.5\r\n"
         "2023-11-15T13:15:00+01:00,2023-11-15T12:15:00Z,-3\r\n"
         "2023-11-15T13:25:00+01:00,2023-11-15T12:25:00Z,0.5\r\n",
         ""},
        {"tsv in degrees Fahrenheit", {QStringLiteral("-f"), QStringLiteral("tsv"), QStringLiteral("--unit"),
         QStringLiteral("F")}, "three-samples.json", "en_US.UTF-8", ExitCode::Written,
         "Time\tDeg. Fahrenheit\n11/15/2023 1:05:00 PM\t70.7\n11/15/2023 1:15:00 PM\t26.6\n"
         "11/15/2023 1:25:00 PM\t32.9\n",
         ""},
        {"table in degrees Fahrenheit", {QStringLiteral("--format=table"), QStringLiteral("--unit=F")},
         "three-samples.json", "de_DE.UTF-8", ExitCode::Written,
         "Time                 Deg. Fahrenheit\n"
         "-------------------  ---------------\n"
         "15.11.2023 13:05:00             70,7\n"
         "15.11.2023 13:15:00             26,6\n"
         "15.11.2023 13:25:00             32,9\n"
         "3 samples\n",
         ""},
        {"an unknown unit", {QStringLiteral("--unit=K")}, "three-samples.json", "en_US.UTF-8",
         ExitCode::Usage, "",
         "Unknown unit: K (C or F)\nTry 'orvandel-export --help' for more information.\n"},
        {"a unit by its name", {QStringLiteral("--unit=fahrenheit")}, "three-samples.json", "en_US.UTF-8",
         ExitCode::Usage, "", "Unknown unit: fahrenheit (C or F)\n..."},
        {"a limit that is no temperature", {QStringLiteral("--unit=F"), QStringLiteral("--lower=cold")},
         "three-samples.json", "en_US.UTF-8", ExitCode::Usage, "",
         "Not a temperature in \u00B0F for --lower: cold\n..."},
        {"a warning limit that is no temperature", {QStringLiteral("--unit=F"), QStringLiteral("--warn-upper=hot")},
         "three-samples.json", "en_US.UTF-8", ExitCode::Usage, "",
         "Not a temperature in \u00B0F for --warn-upper: hot\n..."},
        {"an empty log: the header alone", {}, "empty-log.json", "en_US.UTF-8", ExitCode::Written,
         "time,utc,celsius\r\n", ""},
        {"no device", {}, "empty-bus.json", "en_US.UTF-8", ExitCode::NoDevice, "",
         "No Quillometer devices found\n"},
        {"only other families", {}, "other-families-only.json", "en_US.UTF-8", ExitCode::NoDevice, "",
         "No Quillometer devices found\n"},
        {"a sample that cannot be read", {}, "failure-one-call.json", "en_US.UTF-8", ExitCode::Failed, "",
         "Reading sample 6 failed: Checksum error reading sample 5. (getAt(5))\n"},
        {"no adapter", {}, "failure-every-call.json", "en_US.UTF-8", ExitCode::Failed, "",
         "Opening the bus adapter failed: ..."},
        {"a bus description that is not there", {}, "no-such-bus.json", "en_US.UTF-8", ExitCode::Failed, "",
         "Opening the bus adapter failed: The bus description..."},
        {"wrong usage", {QStringLiteral("--format"), QStringLiteral("xml")}, "three-samples.json",
         "en_US.UTF-8", ExitCode::Usage, "",
         "Unknown format: xml (csv, spreadsheet, tsv, table, summary or report)\n"
         "Try 'orvandel-export --help' for more information.\n"},
        {"version", {QStringLiteral("--version")}, "three-samples.json", "en_US.UTF-8", ExitCode::Written,
         "orvandel-export 1.0\nLicence: GNU General Public License, version 3 or later (GPL-3.0-or-later)...",
         ""},
        {"help", {QStringLiteral("--help")}, "three-samples.json", "en_US.UTF-8", ExitCode::Written,
         "Usage: ...", ""},
    };
    // A wanted text ending in three dots is a prefix: "Usage: ..." loses its last three characters
    // and accepts anything that starts with "Usage: ". Without the dots the comparison is exact,
    // so an empty text demands that the stream stayed empty. A text that really ends in three dots
    // cannot be asked for exactly.
    const auto matches = [](const QByteArray &actual, const char *expected) {
        const QByteArray wanted(expected);
        if (wanted.endsWith("..."))
            return actual.startsWith(wanted.chopped(3));
        return actual == wanted;
    };
    for (const auto &c : cases) {
        // Every case fails at the same source lines, so the trace is what tells which one it was.
        // The checks below are non-fatal, and one bad case does not hide the rest.
        SCOPED_TRACE(c.what);
        const Finished finished = run(c.arguments, example(c.bus), c.locale);
        EXPECT_EQ(finished.exitCode, c.exitCode);
        EXPECT_TRUE(matches(finished.output, c.output)) << finished.output.toStdString();
        EXPECT_TRUE(matches(finished.errors, c.errors)) << finished.errors.toStdString();
    }
}

// The runs build on each other: two downloads of one recording and one that is told not to archive
// must leave a single entry, which is then listed and written back.
TEST_F(ExportProgramTest, DownloadsAreKeptListedAndWrittenBackFromTheArchive)
{
    const QString bus = example("three-samples.json");
    // Its output is kept as the reference: the entry written back from the archive at the end has
    // to equal it byte for byte.
    const Finished first = run({}, bus);
    ASSERT_EQ(first.exitCode, ExitCode::Written) << first.errors.toStdString();
    EXPECT_TRUE(first.errors.isEmpty()) << first.errors.toStdString();
    // The same recording again: no second entry.
    ASSERT_EQ(run({}, bus).exitCode, ExitCode::Written);
    // Uses a different description from the two runs before, so that an entry kept in spite of the
    // option would not pass for the recording already there.
    ASSERT_EQ(run({QStringLiteral("--no-archive")}, example("empty-log.json")).exitCode, ExitCode::Written);

    // No bus is described: the listing comes from the archive alone.
    const Finished listing = run({QStringLiteral("--list")}, QString());
    ASSERT_EQ(listing.exitCode, ExitCode::Written) << listing.errors.toStdString();
    const QList<QByteArray> lines = listing.output.split('\n');
    // Three pieces for one entry: the header, its row, and the empty piece after the last line
    // feed. The split is at the line feed, so each line keeps its carriage return and the texts
    // compared have to end in it. The check is fatal because at() must not be called past the end.
    ASSERT_EQ(lines.size(), 3) << listing.output.toStdString();
    EXPECT_EQ(lines.at(0), QByteArray("id,device,first_sample,samples,interval_minutes,downloaded_at,"
                                      "workstation,user,signatures,name,location\r"));
    // The number by which --from asks for this entry below.
    EXPECT_TRUE(lines.at(1).startsWith("1,")) << lines.at(1).toStdString();
    // Which desk downloaded it.
    EXPECT_TRUE(lines.at(1).contains("," + QSysInfo::machineHostName().toUtf8() + ","))
            << lines.at(1).toStdString();
    // First sample, number of samples and interval: the samples at 13:05, 13:15 and 13:25 give 3
    // and 10 minutes.
    EXPECT_TRUE(lines.at(1).contains(",2023-11-15T13:05:00+01:00,3,10,")) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(2).isEmpty());

    const Finished table = run({QStringLiteral("--list"), QStringLiteral("-f"), QStringLiteral("table")}, QString());
    EXPECT_TRUE(table.output.startsWith("ID  Device")) << table.output.toStdString();
    EXPECT_TRUE(table.output.endsWith("1 download\n")) << table.output.toStdString();

    // Written back exactly as downloaded, without the device component.
    const Finished back = run({QStringLiteral("--from"), QStringLiteral("1")}, QStringLiteral("/nonexistent/bus.json"));
    EXPECT_EQ(back.exitCode, ExitCode::Written) << back.errors.toStdString();
    EXPECT_EQ(back.output, first.output);

    // A single entry exists, so 9 is free. Nothing may go to standard output, or a script that
    // redirects it would take the remains for a log.
    const Finished missing = run({QStringLiteral("--from"), QStringLiteral("9")}, QString());
    EXPECT_EQ(missing.exitCode, ExitCode::Failed);
    EXPECT_EQ(missing.errors, QByteArray("There is no archived download 9\n"));
    EXPECT_TRUE(missing.output.isEmpty());
}

// --name gives a logger its name and location in the archive: exit codes,
// what is said, and the name in the listing and the summaries after.
TEST_F(ExportProgramTest, ALoggerIsNamedAndShownByItsName)
{
    // The address of the logger that three-samples.json describes, in the form the program prints
    // it. The naming must hit the logger whose download is archived, or the name would not show up
    // in the listing.
    const QString address = QStringLiteral("5E000000123A4521");
    // The same command is used several times: it fails without an archive, with a file that is
    // none, and together with --list, and succeeds once a download has been kept. What changes
    // between these runs is the surroundings or the one added option.
    const QStringList fridge{QStringLiteral("--name"), address, QStringLiteral("--set"),
                             QStringLiteral("Vaccine fridge 1"), QStringLiteral("--location"),
                             QStringLiteral("Back room")};
    // environment() sets no XDG_DATA_HOME, so the data folder falls back to .local/share under the
    // test's home.
    const QString usual = m_home.filePath(QStringLiteral(".local/share/Orvandel/Orvandel/archive.sqlite"));
    const QString notAnArchive = m_home.filePath(QStringLiteral("notes.sqlite"));
    {
        // The file exists and can be read but has none of the structure of a database, which is a
        // different failure from a missing file. The inner scope closes it, so its bytes are on
        // disk before the program opens it.
        QFile notes(notAnArchive);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write(QByteArray(4096, 'x'));
    }
    const QByteArray tryHelp = "Try 'orvandel-export --help' for more information.\n";
    // These cases have to run before the first download below: "no archive yet" expects the usual
    // place to be empty, and none of the refused commands may create an archive there.
    const struct
    {
        const char *what;
        QStringList arguments;
        QString archive; // ORVANDEL_ARCHIVE; none for the usual place
        int exitCode;
        QByteArray output;
        QByteArray errors; // exactly, or its start when it ends in "..."
    } cases[] = {
        {"no archive yet", fridge, QString(), ExitCode::Failed, "",
         QStringLiteral("No archive at %1\n").arg(usual).toUtf8()},
        {"an archive that is none", fridge, notAnArchive, ExitCode::Failed, "",
         QStringLiteral("Cannot use the archive %1: ...").arg(notAnArchive).toUtf8()},
        {"too short an address", {QStringLiteral("--name"), QStringLiteral("5E00"), QStringLiteral("--set"), QStringLiteral("x")},
         QString(), ExitCode::Usage, "", "Not a logger's address (16 hexadecimal digits): 5E00\n" + tryHelp},
        {"no name", {QStringLiteral("--name"), address}, QString(), ExitCode::Usage, "",
         "--name needs the logger's name: --set NAME.\n" + tryHelp},
        {"a name without an address", {QStringLiteral("--set"), QStringLiteral("x")}, QString(),
         ExitCode::Usage, "", "--set and --location name a logger: give its address with --name.\n" + tryHelp},
        {"with another command", fridge + QStringList{QStringLiteral("--list")}, QString(), ExitCode::Usage,
         "", "--name cannot be given with --list, --from, --sync, --audit, --verify or --sign.\n" + tryHelp},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env = environment(QString());
        // Null leaves the variable out, and the program then looks in its usual place. run() has
        // no way to pass this variable, so the steps are taken one by one.
        if (!c.archive.isNull())
            env.insert(QStringLiteral("ORVANDEL_ARCHIVE"), c.archive);
        QProcess process;
        start(process, c.arguments, env);
        const Finished finished = finish(process);
        EXPECT_EQ(finished.exitCode, c.exitCode);
        EXPECT_EQ(finished.output, c.output);
        // The same rule as in the table of exit codes: three dots at the end make the text a
        // prefix, used here where the rest of the message comes from the database.
        if (c.errors.endsWith("..."))
            EXPECT_TRUE(finished.errors.startsWith(c.errors.chopped(3))) << finished.errors.toStdString();
        else
            EXPECT_EQ(finished.errors, c.errors);
    }

    const QString bus = example("three-samples.json");
    ASSERT_EQ(run({}, bus).exitCode, ExitCode::Written);
    // Word for word the command that failed in the first case above; the download just before has
    // created the archive it needs.
    const Finished named = run(fridge, QString());
    EXPECT_EQ(named.exitCode, ExitCode::Written) << named.errors.toStdString();
    EXPECT_EQ(named.output, QByteArray("Named: Vaccine fridge 1, Back room (5E000000123A4521)\n"));
    EXPECT_TRUE(named.errors.isEmpty()) << named.errors.toStdString();
    // Renamed without a location, in lower case: the same logger, where it was.
    const Finished renamed = run({QStringLiteral("--name"), address.toLower(), QStringLiteral("--set"),
                                  QStringLiteral("Fridge, \"vaccines\"")},
                                 QString());
    // The confirmation shows the name as typed, without CSV quoting. The location was not given
    // this time and has to survive from the first naming, and the address comes back in capitals
    // although it was typed in lower case.
    EXPECT_EQ(renamed.output, QByteArray("Named: Fridge, \"vaccines\", Back room (5E000000123A4521)\n"));

    const Finished listing = run({QStringLiteral("--list")}, QString());
    const QList<QByteArray> lines = listing.output.split('\n');
    ASSERT_EQ(lines.size(), 3) << listing.output.toStdString();
    // The name holds a comma and quotation marks, so as a CSV field it is enclosed in quotation
    // marks and its own are doubled: Fridge, "vaccines" becomes "Fridge, ""vaccines""". Written
    // without that, it would spill into the location column.
    EXPECT_TRUE(lines.at(1).endsWith(",\"Fridge, \"\"vaccines\"\"\",Back room\r")) << lines.at(1).toStdString();
    const Finished table = run({QStringLiteral("--list"), QStringLiteral("-f"), QStringLiteral("table")}, QString());
    const QList<QByteArray> rows = table.output.split('\n');
    // Row 0 holds the headings, row 1 the rule beneath them and row 2 the first entry, so at least
    // three must exist before at(2) is called.
    ASSERT_GE(rows.size(), 3) << table.output.toStdString();
    EXPECT_TRUE(rows.at(0).startsWith("ID  Device            Name                Location   First sample"))
            << table.output.toStdString();
    EXPECT_TRUE(rows.at(2).startsWith(" 1  5E000000123A4521  Fridge, \"vaccines\"  Back room  "))
            << table.output.toStdString();

    // Objects are compared by content, not by the order of their keys, and completely: a further
    // key in the program's logger object would fail the comparison too.
    const QJsonObject logger{{QStringLiteral("address"), address},
                             {QStringLiteral("name"), QStringLiteral("Fridge, \"vaccines\"")},
                             {QStringLiteral("location"), QStringLiteral("Back room")}};
    // Once from the device and once from the archive. Both ways have to look up the name, since it
    // is stored in the archive and does not come with the samples.
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("--format=summary")},
          QStringList{QStringLiteral("--format=summary"), QStringLiteral("--from"), QStringLiteral("1")}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const Finished summary = run(arguments, bus);
        EXPECT_EQ(summary.exitCode, ExitCode::Written) << summary.errors.toStdString();
        const QJsonObject object = QJsonDocument::fromJson(summary.output).object();
        EXPECT_EQ(object[u"logger"].toObject(), logger);
        // What was there before stays.
        EXPECT_EQ(object[u"samples"].toInteger(), 3);
    }
    // Two events for the two namings that succeeded. The refused attempts at the start must not
    // have left any.
    const Finished trail = run({QStringLiteral("--audit")}, QString());
    EXPECT_EQ(trail.output.count("logger named"), 2) << trail.output.toStdString();

    // The report is headed by the logger's name.
    const QString pdf = m_home.filePath(QStringLiteral("named.pdf"));
    const Finished report = run({QStringLiteral("--from"), QStringLiteral("1"), QStringLiteral("-f"),
                                 QStringLiteral("report"), QStringLiteral("-o"), pdf},
                                QString());
    ASSERT_EQ(report.exitCode, ExitCode::Written) << report.errors.toStdString();
    QProcess text;
    // The dash sends the text to standard output. If the tool is not installed the start fails and
    // so does the wait, which skips the rest of the test instead of failing it.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!text.waitForFinished(60000) || text.exitCode() != 0)
        GTEST_SKIP() << "pdftotext is needed to read the report back";
    // Line breaks and runs of blanks in the extracted text depend on the page layout; each is
    // reduced to one blank so that the heading can be compared as a single sentence.
    const QByteArray read = text.readAllStandardOutput().simplified();
    EXPECT_TRUE(read.startsWith("Temperature report Fridge, \"vaccines\", Back room (5E000000123A4521)"))
            << read.left(300).toStdString();
}

// The archive is changed behind the program's back with the sqlite3 tool. Reading the entry back
// has to notice that, report it and leave no output file.
TEST_F(ExportProgramTest, ADamagedEntryIsRefusedAndNothingWritten)
{
    ASSERT_EQ(run({}, example("three-samples.json")).exitCode, ExitCode::Written);
    const QString archivePath = m_home.filePath(QStringLiteral(".local/share/Orvandel/Orvandel/archive.sqlite"));
    ASSERT_TRUE(QFile::exists(archivePath));
    QProcess damage;
    // Overwrites the samples but leaves the stored hash as it was, so the two no longer agree.
    // Without a WHERE clause it touches every entry, and here there is just one.
    damage.start(QStringLiteral("sqlite3"),
                 {archivePath, QStringLiteral("UPDATE entries SET samples = zeroblob(24);")});
    if (!damage.waitForFinished() || damage.exitCode() != 0)
        GTEST_SKIP() << "the sqlite3 program is needed to damage the archive";
    const QString output = m_home.filePath(QStringLiteral("log.csv"));
    const Finished refused = run({QStringLiteral("--from"), QStringLiteral("1"), QStringLiteral("-o"), output}, QString());
    EXPECT_EQ(refused.exitCode, ExitCode::Failed);
    EXPECT_EQ(refused.errors, QByteArray("The archived download 1 is damaged\n"));
    // An empty or partial file would look like an export to whoever finds it, so the refusal must
    // not even create it.
    EXPECT_FALSE(QFile::exists(output));
}

// The same recording downloaded again over an entry of it whose digest was
// damaged: kept as a new entry, and standard error names the damaged one.
TEST_F(ExportProgramTest, ADamagedEntryDoesNotSwallowTheSameRecordingDownloadedAgain)
{
    const QString bus = example("three-samples.json");
    ASSERT_EQ(run({}, bus).exitCode, ExitCode::Written);
    const QString archivePath = m_home.filePath(QStringLiteral(".local/share/Orvandel/Orvandel/archive.sqlite"));
    QProcess damage;
    // The opposite of the damage in the test before: the samples stay as they were and the hash is
    // overwritten. An entry in this state must not count as a good copy of the recording when that
    // is downloaded again.
    damage.start(QStringLiteral("sqlite3"),
                 {archivePath, QStringLiteral("UPDATE entries SET hash = zeroblob(32) WHERE id = 1;")});
    if (!damage.waitForFinished() || damage.exitCode() != 0)
        GTEST_SKIP() << "the sqlite3 program is needed to damage the archive";

    // Damage in an older entry is reported but is no failure of this run: the log is written and
    // the exit code stays that of success.
    const Finished again = run({}, bus);
    EXPECT_EQ(again.exitCode, ExitCode::Written);
    EXPECT_EQ(again.errors, QByteArray("The archived download 1 is damaged\n"));
    const Finished listing = run({QStringLiteral("--list")}, QString());
    // Counts line feeds, not pieces: the header and two entries make three. With a single entry it
    // would be two.
    EXPECT_EQ(listing.output.count('\n'), 3) << listing.output.toStdString();
    // The new entry got the number 2 and gives back the same bytes as the download that created
    // it.
    EXPECT_EQ(run({QStringLiteral("--from"), QStringLiteral("2")}, QString()).output, again.output);
}

// What was done is in the trail, oldest first; --verify vouches for the
// archive until someone edits it, then names what was edited.
TEST_F(ExportProgramTest, TheAuditTrailIsWrittenAndVerified)
{
    // Two runs produce the four events checked below: the first keeps the download and exports it,
    // the second meets the same recording again and writes a report. The trail is then read,
    // verified, edited from outside and verified again.
    const QString bus = example("three-samples.json");
    const QString csv = m_home.filePath(QStringLiteral("log.csv"));
    ASSERT_EQ(run({QStringLiteral("-o"), csv}, bus).exitCode, ExitCode::Written);
    const QString pdf = m_home.filePath(QStringLiteral("log.pdf"));
    const Finished report = run({QStringLiteral("-f"), QStringLiteral("report"), QStringLiteral("-o"), pdf,
                                 QStringLiteral("--upper"), QStringLiteral("8")},
                                bus);
    ASSERT_EQ(report.exitCode, ExitCode::Written) << report.errors.toStdString();

    const Finished trail = run({QStringLiteral("--audit")}, QString());
    ASSERT_EQ(trail.exitCode, ExitCode::Written) << trail.errors.toStdString();
    const QList<QByteArray> lines = trail.output.split('\n');
    // The header, four events and the empty piece after the last line feed.
    ASSERT_EQ(lines.size(), 6) << trail.output.toStdString();
    EXPECT_EQ(lines.at(0), QByteArray("sequence,time,account,workstation,role,event,entry,details\r"));
    // Matches three columns at once: the workstation, an empty role, and the start of the event.
    // Together with the loop's text the first row must contain the host name between commas, then
    // ",download kept,1,", where 1 is the archive entry all four events refer to.
    const QByteArray desk = "," + QSysInfo::machineHostName().toUtf8() + ",,";
    const char *const kinds[] = {"download kept", "exported", "downloaded again", "report written"};
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(lines.at(i).toStdString());
        // The sequence number counts up from 1 without a gap, followed by the time, of which just
        // the century is checked because it is the time of the test run.
        EXPECT_TRUE(lines.at(i).startsWith(QByteArray::number(i) + ",20")) ;
        // The time with its offset, Berlin's in winter or summer.
        EXPECT_TRUE(lines.at(i).contains("+01:00,") || lines.at(i).contains("+02:00,"));
        EXPECT_TRUE(lines.at(i).contains(desk + kinds[i - 1] + ",1,"));
    }
    EXPECT_TRUE(lines.at(2).contains(csv.toUtf8()));
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Computed from the finished file on disk, so the digest in the trail has to be that of the
    // complete report as the user holds it, not of an earlier stage of it.
    const QByteArray pdfDigest = QCryptographicHash::hash(written.readAll(), QCryptographicHash::Sha256).toHex();
    EXPECT_TRUE(lines.at(4).contains(pdfDigest)) << lines.at(4).toStdString();
    // The details are JSON inside a CSV field, so each quotation mark is doubled: "upper":8
    // appears as ""upper"":8. The limit given on the command line is thereby on record with the
    // report.
    EXPECT_TRUE(lines.at(4).contains("\"\"upper\"\":8")) << lines.at(4).toStdString();

    const Finished table = run({QStringLiteral("--audit"), QStringLiteral("-f"), QStringLiteral("table")}, QString());
    EXPECT_TRUE(table.output.startsWith("Sequence  Time")) << table.output.toStdString();
    // Still four: reading the trail just before has not added an event to it. The verification
    // below counts four as well.
    EXPECT_TRUE(table.output.endsWith("4 events\n")) << table.output.toStdString();

    // The archive has to pass before it is edited; otherwise the failure afterwards would prove
    // nothing about the edit.
    const Finished intact = run({QStringLiteral("--verify")}, QString());
    EXPECT_EQ(intact.exitCode, ExitCode::Written) << intact.errors.toStdString();
    EXPECT_EQ(intact.output, QByteArray("The archive is intact: 1 entries, 4 events, 0 signatures\n"));

    const QString archivePath = m_home.filePath(QStringLiteral(".local/share/Orvandel/Orvandel/archive.sqlite"));
    QProcess edit;
    // Changes one column of one event and leaves its number and the number of events alone, so
    // counting would not reveal it. The check has to notice the content and name event 2.
    edit.start(QStringLiteral("sqlite3"),
               {archivePath, QStringLiteral("UPDATE events SET account = 'someone' WHERE seq = 2;")});
    if (!edit.waitForFinished() || edit.exitCode() != 0)
        GTEST_SKIP() << "the sqlite3 program is needed to edit the archive";
    const Finished broken = run({QStringLiteral("--verify")}, QString());
    EXPECT_EQ(broken.exitCode, ExitCode::Failed);
    EXPECT_TRUE(broken.output.isEmpty());
    EXPECT_EQ(broken.errors, QByteArray("Event 2 was changed, removed or reordered\n"));
}

// Archiving is secondary to the log itself: if the archive cannot be opened, the program says so
// on standard error, still writes the samples and exits as after a success.
TEST_F(ExportProgramTest, AnArchiveThatCannotBeUsedStillLetsTheLogBeWritten)
{
    QProcessEnvironment env = environment(example("three-samples.json"));
    // A folder where the archive's file should be.
    env.insert(QStringLiteral("ORVANDEL_ARCHIVE"), m_home.path());
    QProcess process;
    start(process, {}, env);
    const Finished finished = finish(process);
    EXPECT_EQ(finished.exitCode, ExitCode::Written);
    EXPECT_TRUE(finished.output.startsWith("time,utc,celsius\r\n"));
    // Just the start is compared, because the reason after the colon comes from the system or the
    // database.
    EXPECT_TRUE(finished.errors.startsWith(QStringLiteral("Cannot use the archive %1: ").arg(m_home.path()).toUtf8()))
            << finished.errors.toStdString();
}

// A mistyped archive is said to be missing, never made: neither the file
// nor its folders appear, at a location given or at the usual one.
TEST_F(ExportProgramTest, ListingOrReadingBackAMissingArchiveMakesNothing)
{
    // Two folders on the way are missing as well as the file, so a program that creates the path
    // before it opens the archive would be caught too.
    const QString typo = m_home.filePath(QStringLiteral("archvie/labs/archive.sqlite"));
    // Hidden entries have to be included: the usual archive lies under .local, and without this
    // flag a folder created there would go unnoticed.
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    for (const QStringList &arguments : {QStringList{QStringLiteral("--list")},
                                         QStringList{QStringLiteral("--list"), QStringLiteral("-f"),
                                                     QStringLiteral("table")},
                                         QStringList{QStringLiteral("--from"), QStringLiteral("1")}}) {
        for (const bool given : {true, false}) {
            SCOPED_TRACE(arguments.join(u' ').toStdString() + (given ? " at a location given" : ""));
            QProcessEnvironment env = environment(QString());
            if (given)
                env.insert(QStringLiteral("ORVANDEL_ARCHIVE"), typo);
            QProcess process;
            start(process, arguments, env);
            const Finished finished = finish(process);
            const QString usual = m_home.filePath(QStringLiteral(".local/share/Orvandel/Orvandel/archive.sqlite"));
            EXPECT_EQ(finished.exitCode, ExitCode::Failed);
            EXPECT_TRUE(finished.output.isEmpty());
            EXPECT_EQ(finished.errors, QStringLiteral("No archive at %1\n").arg(given ? typo : usual).toUtf8());
            // Checked after every run, so the trace names the command that created something. The
            // list covers the top of the home, which is enough since anything created deeper needs
            // a folder there.
            EXPECT_EQ(QDir(m_home.path()).entryList(everything), QStringList());
        }
    }
}

// Qt's PostgreSQL driver is a package of its own, only recommended: without
// it an archive on a server is refused naming the package to install. The
// program is run from a copy whose qt.conf gives Qt a plugin folder that
// does not exist.
TEST_F(ExportProgramTest, WithoutTheServerDriverTheMessageNamesItsPackage)
{
    // Holds a copy of the program and a qt.conf. Qt looks for that file beside the executable, so
    // the plugin folder can be changed for the copy without touching the built program.
    QTemporaryDir bare;
    const QString program = bare.filePath(QStringLiteral("orvandel-export"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVANDEL_EXPORT_PROGRAM), program));
    {
        // The inner scope closes the file before the program starts; otherwise its few bytes could
        // still be in the buffer and the copy would run with the ordinary plugin folder.
        QFile conf(bare.filePath(QStringLiteral("qt.conf")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("[Paths]\nPlugins=" + QFile::encodeName(bare.filePath(QStringLiteral("no-plugins"))) + '\n');
    }
    QProcessEnvironment env = environment(QString());
    // No server has to answer here: the expected message is about the missing driver, which is
    // found out before a connection could be tried.
    env.insert(QStringLiteral("ORVANDEL_ARCHIVE"), QStringLiteral("postgresql://lab@localhost:1/labdb"));
    QProcess process;
    start(process, {QStringLiteral("--list")}, env, program);
    const Finished finished = finish(process);
    EXPECT_EQ(finished.exitCode, ExitCode::Failed);
    EXPECT_TRUE(finished.output.isEmpty());
    // After Qt's own notes of the driver it did not find.
    EXPECT_TRUE(finished.errors.endsWith(
            "Cannot use the archive postgresql://lab@localhost:1/labdb: Qt's PostgreSQL driver is missing "
            "(Debian package libqt6sql6-psql)\n"))
            << finished.errors.toStdString();
}

// The archive's server away: the download is written and kept on this
// computer, and --sync says it is still waiting, naming the server.
TEST_F(ExportProgramTest, AServerAwayKeepsTheDownloadHereUntilSynced)
{
    // The test counts on nothing listening on this port of the local machine, so that the
    // connection fails and the server passes for being away.
    const QString away = QStringLiteral("postgresql://lab@127.0.0.1:9/archive");
    QProcessEnvironment env = environment(example("three-samples.json"));
    env.insert(QStringLiteral("ORVANDEL_ARCHIVE"), away);
    QProcess download;
    start(download, {}, env);
    // The samples are already read when the server turns out to be away, so the run counts as a
    // success. The last line on standard error tells the user where the download is for now.
    const Finished downloaded = finish(download);
    EXPECT_EQ(downloaded.exitCode, ExitCode::Written);
    EXPECT_TRUE(downloaded.output.startsWith("time,utc,celsius\r\n"));
    EXPECT_TRUE(downloaded.errors.contains(away.toUtf8())) << downloaded.errors.toStdString();
    EXPECT_TRUE(downloaded.errors.endsWith("Kept on this computer; will be sent to the server\n"))
            << downloaded.errors.toStdString();

    QProcess sync;
    // Uses the same environment and home as the download, so it finds what was kept there. With
    // the server still away it has to fail and give the number waiting, so that a script does not
    // take the download for delivered.
    start(sync, {QStringLiteral("--sync")}, env);
    const Finished waiting = finish(sync);
    EXPECT_EQ(waiting.exitCode, ExitCode::Failed);
    EXPECT_TRUE(waiting.errors.contains(away.toUtf8())) << waiting.errors.toStdString();
    EXPECT_TRUE(waiting.errors.contains("1 download(s) still wait")) << waiting.errors.toStdString();

    // Set to another server, it stays waiting for its own, and says which.
    env.insert(QStringLiteral("ORVANDEL_ARCHIVE"), QStringLiteral("postgresql://lab@127.0.0.1:9/other"));
    QProcess elsewhere;
    start(elsewhere, {QStringLiteral("--sync")}, env);
    const Finished stillWaiting = finish(elsewhere);
    EXPECT_EQ(stillWaiting.exitCode, ExitCode::Failed);
    // The server is named without the account: "lab@" from the setting does not appear in this
    // message.
    EXPECT_TRUE(stillWaiting.errors.contains("wait for the server postgresql://127.0.0.1:9/archive,"))
            << stillWaiting.errors.toStdString();
    // A download belongs to the server it was meant for. After the setting changes it must neither
    // be sent to the new server nor be reported as waiting for it.
    EXPECT_FALSE(stillWaiting.errors.contains("/other")) << stillWaiting.errors.toStdString();

    // The local archive has nothing to send: done at once.
    EXPECT_EQ(run({QStringLiteral("--sync")}, QString()).exitCode, ExitCode::Written);
}

// Three runs on one folder: a success that replaces an existing file, a failed reading, and a
// target whose folder does not exist. The last check makes sure that no other file, hidden ones
// included, is left in the folder.
TEST_F(ExportProgramTest, AnOutputFileIsReplacedWholeOrNotAtAll)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("log.csv"));
    {
        // The old content is there so that the first run has something to replace; "old" must be
        // gone afterwards and not stand before or after the new rows.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    Finished finished = run({QStringLiteral("-o"), file}, example("three-samples.json"));
    EXPECT_EQ(finished.exitCode, ExitCode::Written);
    EXPECT_TRUE(finished.output.isEmpty());
    EXPECT_TRUE(finished.errors.isEmpty());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("time,utc,celsius\r\n2023-11-15T13:05:00+01:00"));

    // A failed download leaves the file as it was.
    finished = run({QStringLiteral("--output"), file}, example("failure-one-call.json"));
    EXPECT_EQ(finished.exitCode, ExitCode::Failed);
    written.seek(0);
    EXPECT_TRUE(written.readAll().startsWith("time,utc,celsius\r\n2023-11-15T13:05:00+01:00"));

    // The parent folder is missing on purpose. The program has to report the system's reason and
    // not create the folder, which the listing below would show.
    const QString missing = folder.filePath(QStringLiteral("missing/log.csv"));
    finished = run({QStringLiteral("-o"), missing}, example("three-samples.json"));
    EXPECT_EQ(finished.exitCode, ExitCode::Failed);
    EXPECT_EQ(finished.errors,
              QStringLiteral("Cannot write \"%1\": No such file or directory\n").arg(missing).toUtf8());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("log.csv")});
}

// On Linux every write to /dev/full fails with "No space left on device". The program has to
// notice that its output was lost even though the download itself went well.
TEST_F(ExportProgramTest, AFullStandardOutputIsAFailure)
{
    QProcess process;
    // Has to be set before the process starts. Standard output then bypasses the pipe, so the
    // result carries none and only the exit code and the message can be checked.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    start(process, {}, environment(example("three-samples.json")));
    const Finished finished = finish(process);
    EXPECT_EQ(finished.exitCode, ExitCode::Failed);
    EXPECT_EQ(finished.errors, QByteArray("Cannot write to standard output: No space left on device\n"));
}

// The program is copied into an empty folder without the component that normally lies beside it.
// The message must contain that folder, which shows that the search starts from where the program
// is and not from a path of the build.
TEST_F(ExportProgramTest, WithoutItsDeviceComponentItSaysWhereItLooked)
{
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("orvandel-export"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVANDEL_EXPORT_PROGRAM), copy));
    QProcess process;
    start(process, {}, environment(example("three-samples.json")), copy);
    const Finished finished = finish(process);
    EXPECT_EQ(finished.exitCode, ExitCode::Failed);
    EXPECT_TRUE(finished.output.isEmpty());
    EXPECT_TRUE(finished.errors.startsWith("The device-access component could not be loaded.\n"));
    EXPECT_TRUE(finished.errors.contains(QFile::encodeName(folder.path())));
}

// The module's own account of whether every adapter it handed out came back.
bool adapterReleased()
{
    // Loaders for the same file share one instance within a process, so the question reaches the
    // module that the command under test has used. Asked from a test that runs the program as a
    // child process, it would say nothing about that child.
    QPluginLoader loader(QDir(QStringLiteral(DEVICESIM_MODULE_DIR))
                                 .filePath(platform::DeviceComponentLoader::moduleFileName()));
    // Starts as false, so a call that fails counts as an adapter not returned, besides the failure
    // recorded. The method is called by its name, which spares the test a header of the module.
    bool released = false;
    if (!QMetaObject::invokeMethod(loader.instance(), "adapterReleased", Q_RETURN_ARG(bool, released)))
        ADD_FAILURE() << "the module does not answer adapterReleased";
    return released;
}

// Runs the command inside the test's own process, unlike the tests above. That allows it to be
// cancelled by a call instead of a signal, and the module to be asked afterwards whether it got
// its adapter back.
TEST_F(ExportProgramTest, ACancelledRunWritesNothingAndGivesTheAdapterBack)
{
    const QByteArray previousBus = qgetenv("DEVICESIM_BUS");
    // There is no child environment to prepare here: the module reads the variable of this
    // process, so it has to be set before the command creates its provider, and put back
    // afterwards for the tests that follow.
    qputenv("DEVICESIM_BUS", QFile::encodeName(example("slow-bus.json")));
    QByteArray output;
    QByteArray errors;
    // Writes go straight into the two byte arrays, which can therefore be examined without closing
    // the buffers. Arrays and buffers are declared before the command so that they outlive it.
    QBuffer outputBuffer(&output);
    QBuffer errorBuffer(&errors);
    outputBuffer.open(QIODevice::WriteOnly);
    errorBuffer.open(QIODevice::WriteOnly);

    // The provider comes from a function, so the module is loaded when the command asks for it and
    // not while the test is being set up.
    ExportCommand command({}, [] {
        return platform::DeviceComponentLoader({QStringLiteral(DEVICESIM_MODULE_DIR)}).createProvider();
    }, {outputBuffer, errorBuffer, false});
    // The timer fires in this thread, so run() has to process events for the request to arrive. At
    // some 4 ms a sample, 2,048 samples take about 8 seconds, and after 100 ms the reading is far
    // from done.
    QTimer::singleShot(100, &command, &ExportCommand::requestCancel);
    const int exitCode = command.run();
    qputenv("DEVICESIM_BUS", previousBus);

    EXPECT_EQ(exitCode, ExitCode::Interrupted);
    EXPECT_TRUE(output.isEmpty());
    EXPECT_EQ(errors, QByteArray("Interrupted; nothing was written.\n"));
    // Asked after run() has returned: the adapter must be free by then, not at some later
    // clean-up.
    EXPECT_TRUE(adapterReleased());
}

// Ctrl+C as a user at a terminal presses it, or a SIGTERM, on a bus that takes some 4 ms
// a sample: standard error is a terminal, so the progress line shows, and the
// interruption comes once samples are being read. The component's trace
// tells what the program asked of it.
class InterruptTest : public ExportProgramTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(InterruptTest, WhileReadingStopsCleanlyWithTheSignalsExitCode)
{
    const int signal = GetParam();
    // Opens a pseudo-terminal. The test keeps this end and reads from it, and the program gets the
    // other as its standard error. O_NOCTTY prevents it from becoming the controlling terminal of
    // the test.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    // Access has to be granted and the pair unlocked before the other end can be opened; without
    // these two steps the open in the child would fail.
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    // ptsname() returns a buffer that a later call may overwrite, so the name is copied.
    const QByteArray side = ptsname(terminal);
    QTemporaryDir folder;
    const QString trace = folder.filePath(QStringLiteral("trace.tsv"));

    QProcess process;
    // Runs in the child between fork and exec, where only simple system calls are allowed. The
    // name is captured by value and merely read. QProcess has already connected its own pipes by
    // then, so this replaces the one for standard error, and the messages arrive at the terminal
    // instead of in the result's errors.
    process.setChildProcessModifier([side] {
        const int fd = ::open(side.constData(), O_RDWR | O_NOCTTY);
        if (fd >= 0)
            ::dup2(fd, STDERR_FILENO);
    });
    QProcessEnvironment env = environment(example("slow-bus.json"));
    env.insert(QStringLiteral("DEVICESIM_TRACE"), trace);
    start(process, {}, env);

    QByteArray shown;
    // Waits at most the given time and takes one portion of up to 4096 bytes. Silence is no error:
    // the text collected so far simply stays as it is, and the caller decides how often to ask
    // again.
    const auto readTerminal = [&](int timeoutMs) {
        pollfd fd{terminal, POLLIN, 0};
        if (::poll(&fd, 1, timeoutMs) > 0 && (fd.revents & POLLIN)) {
            char bytes[4096];
            const ssize_t n = ::read(terminal, bytes, sizeof bytes);
            if (n > 0)
                shown.append(bytes, n);
        }
    };
    QDeadlineTimer deadline(30000);
    // Sending the signal before this text shows would test an interruption during start-up instead
    // of one during reading. The limit of 30 seconds turns a program that never gets there into a
    // failed assertion instead of a hanging test.
    while (!shown.contains("Reading samples") && !deadline.hasExpired() && process.state() == QProcess::Running)
        readTerminal(100);
    ASSERT_TRUE(shown.contains("Reading samples")) << "no samples read: " << shown.toStdString();
    ASSERT_EQ(process.state(), QProcess::Running);
    ::kill(pid_t(process.processId()), signal);

    const Finished finished = finish(process);
    // The last message may still be in the terminal's buffer after the program has ended, or
    // arrive in several portions, so it is read a few more times before the descriptor is closed.
    for (int i = 0; i < 5; ++i)
        readTerminal(50);
    ::close(terminal);
    EXPECT_EQ(finished.exitCode, signal == SIGINT ? ExitCode::Interrupted : ExitCode::Terminated);
    EXPECT_TRUE(finished.output.isEmpty());
    // The total on the progress line, with the thousands separator of en_US.
    EXPECT_TRUE(shown.contains(" of 2,048")) << shown.toStdString();
    // The program ends the line with a line feed; the terminal puts a carriage return before it.
    EXPECT_TRUE(shown.endsWith("Interrupted; nothing was written.\r\n")) << shown.toStdString();
    // Not read whole, so not kept: no archive was even made.
    EXPECT_FALSE(QFileInfo::exists(m_home.filePath(QStringLiteral(".local/share/Orvandel/Orvandel/archive.sqlite"))));

    // Reading stopped part of the way, and the adapter was given back last.
    QFile traced(trace);
    ASSERT_TRUE(traced.open(QIODevice::ReadOnly));
    // The first column of each trace line is the operation's name; the rest of the line is not
    // needed here.
    QList<QByteArray> operations;
    for (const QByteArray &line : traced.readAll().split('\n')) {
        if (!line.isEmpty())
            operations << line.split('\t').value(0);
    }
    ASSERT_GE(operations.size(), 2);
    // At least one sample was read, so the signal did come during the reading, and fewer than all
    // 2,048, so the reading was really cut short.
    EXPECT_GT(operations.count("getAt"), 0);
    EXPECT_LT(operations.count("getAt"), 2048);
    // The order counts: exclusive use has to end before the port is freed, and nothing may be
    // asked of the adapter after that.
    EXPECT_EQ(operations.mid(operations.size() - 2),
              (QList<QByteArray>{QByteArrayLiteral("endExclusive"), QByteArrayLiteral("freePort")}));
}

// Runs the test once per signal, expecting Interrupted after SIGINT and Terminated after SIGTERM.
INSTANTIATE_TEST_SUITE_P(SigintAndSigterm, InterruptTest, ::testing::Values(SIGINT, SIGTERM));

// The signal comes once the log of two million samples is being written over
// a file that is already there: 128 + the signal, and the folder as it was,
// without the temporary file the writing went to. The table for a terminal
// is met first in its pass that measures the columns and writes nothing; the
// report, with every sample, between two of its pages. The log was read
// whole, so it is kept, and standard error says so.
class InterruptWhileWritingTest : public ExportProgramTest,
                                  public ::testing::WithParamInterface<std::tuple<int, const char *>>
{
};

TEST_P(InterruptWhileWritingTest, LeavesTheFileAsItWasAndNoTemporary)
{
    const auto [signal, format] = GetParam();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("log.csv"));
    {
        // The content that has to be found unchanged at the end, and the reason the folder is
        // expected to hold exactly one entry.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    QStringList arguments = {QStringLiteral("--format"), QString::fromLatin1(format), QStringLiteral("-o"), file};
    // With every sample the report has enough pages for the signal to arrive while they are still
    // being written.
    if (arguments[1] == u"report")
        arguments << QStringLiteral("--with-samples");
    QProcess process;
    start(process, arguments, environment(example("two-million-samples.json")));

    // The writing has begun once the program holds a file open in the folder:
    // the temporary one, unnamed or not.
    const QString folderPrefix = folder.path() + u'/';
    // Linux lists the open files of a process here as symbolic links to their paths. The number is
    // known only after the start.
    const QString descriptors = QStringLiteral("/proc/%1/fd").arg(process.processId());
    const auto writing = [&] {
        // QDir::System is needed for links whose target does not exist. An unnamed temporary file
        // has no directory entry, so its link looks dangling and would be left out with
        // QDir::Files alone.
        const QFileInfoList open = QDir(descriptors).entryInfoList(QDir::Files | QDir::System);
        return std::any_of(open.cbegin(), open.cend(), [&](const QFileInfo &fd) {
            return fd.symLinkTarget().startsWith(folderPrefix);
        });
    };
    QDeadlineTimer deadline(60000);
    // Looks every millisecond so that the signal goes out early in the writing. The condition is
    // evaluated once more after the loop, which tells success from running out of time.
    while (!writing() && !deadline.hasExpired() && process.state() == QProcess::Running)
        QThread::msleep(1);
    ASSERT_TRUE(writing()) << "the writing never began";
    ::kill(pid_t(process.processId()), signal);

    const Finished finished = finish(process);
    // 128 + 2 = 130 for SIGINT and 128 + 15 = 143 for SIGTERM, as shells report a program ended by
    // these signals.
    EXPECT_EQ(finished.exitCode, 128 + signal);
    EXPECT_TRUE(finished.output.isEmpty());
    EXPECT_EQ(finished.errors, QByteArray("Interrupted; nothing was written. The download was read whole "
                                          "and kept in the archive.\n"));
    // The listing includes hidden files, so a temporary file left under a hidden name would show
    // as well.
    EXPECT_EQ(QDir(folder.path()).entryList(everything), QStringList{QStringLiteral("log.csv")});
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old\n"));

    const Finished listing = run({QStringLiteral("--list")}, QString());
    ASSERT_EQ(listing.exitCode, ExitCode::Written) << listing.errors.toStdString();
    const QList<QByteArray> lines = listing.output.split('\n');
    ASSERT_EQ(lines.size(), 3) << listing.output.toStdString();
    // The entry holds all two million samples: the interruption hit the export, not the archived
    // download, which can be written out again with --from.
    EXPECT_TRUE(lines.at(1).contains(",2000000,")) << lines.at(1).toStdString();
}

// Two signals with three formats make six runs.
INSTANTIATE_TEST_SUITE_P(SigintAndSigterm, InterruptWhileWritingTest,
                         ::testing::Combine(::testing::Values(SIGINT, SIGTERM),
                                            ::testing::Values("csv", "table", "report")));

// A device stuck in a call holds the first interruption off for a minute; a
// second one of either kind ends the program at once.
class SecondInterruptTest : public ExportProgramTest,
                            public ::testing::WithParamInterface<std::pair<int, int>>
{
};

TEST_P(SecondInterruptTest, EndsTheProgramAtOnce)
{
    const auto [first, second] = GetParam();
    QTemporaryDir folder;
    const QString trace = folder.filePath(QStringLiteral("trace.tsv"));
    QProcessEnvironment env = environment(example("stuck-device.json"));
    env.insert(QStringLiteral("DEVICESIM_TRACE"), trace);
    QProcess process;
    start(process, {}, env);

    // The sample before the stuck one is read and converted: the run now waits in getAt(1024).
    QFile traced(trace);
    // Collects the trace as it grows. The file stays open between the rounds, so each readAll()
    // continues where the last one stopped and adds just what is new.
    QByteArray calls;
    QDeadlineTimer deadline(30000);
    // The tab after 1023 ends the number, so no longer one can match. The conversion is searched
    // from that position on, because those of earlier samples stand before it and would otherwise
    // satisfy the check at once.
    const auto convertedBeforeStuck = [&] {
        const qsizetype at = calls.indexOf("getAt\t1023\t");
        return at >= 0 && calls.indexOf("rawToCelsius", at) >= 0;
    };
    while (!convertedBeforeStuck() && !deadline.hasExpired() && process.state() == QProcess::Running) {
        QThread::msleep(5);
        // The program creates the trace, so opening it may fail during the first rounds and is
        // tried again until it succeeds.
        if (traced.isOpen() || traced.open(QIODevice::ReadOnly))
            calls += traced.readAll();
    }
    ASSERT_TRUE(convertedBeforeStuck()) << calls.toStdString();

    // Two signals of a kind sent together may arrive as one: the second goes
    // once the handler has taken the first (the process no longer catches it).
    const auto catches = [&](int signal) {
        // The line SigCgt is a hexadecimal mask of the signals the process has handlers for, with
        // signal n at bit n - 1. SIGINT, 2, is bit 1 and SIGTERM, 15, is bit 14, so with a mask of
        // 4002 both are caught. If the file cannot be read or the line is not there, the answer is
        // no.
        QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("SigCgt:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1) & 1) != 0;
        }
        return false;
    };
    // The handler must be in place first. Without it the first signal would end the program by
    // itself and the test would prove nothing about the second.
    ASSERT_TRUE(catches(first));
    ::kill(pid_t(process.processId()), first);
    deadline.setRemainingTime(10000);
    while (catches(first) && !deadline.hasExpired())
        QThread::msleep(1);
    // The first signal should just ask for an end, and with the device stuck the program has to be
    // still waiting at this point.
    EXPECT_EQ(process.state(), QProcess::Running) << "the first signal ended the program";
    ::kill(pid_t(process.processId()), second);
    // Ten seconds are far below the minute for which the device is stuck, so an end within that
    // time comes from the second signal and not from the call returning.
    const bool ended = process.waitForFinished(10000);
    if (!ended) {
        // Clears away a program that did not react. This also ends in CrashExit, so the check of
        // the exit status cannot tell the two cases apart and the result of the wait is kept
        // separately.
        process.kill();
        process.waitForFinished();
    }
    EXPECT_TRUE(ended) << "the second signal was caught too";
    // QProcess reports death by a signal as CrashExit, so the program did not catch the second
    // one. For the same reason finish(), which demands a normal exit, is not used here.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
}

// The first of each pair is the signal sent while the device is stuck, the second the one that has
// to end the program.
INSTANTIATE_TEST_SUITE_P(EitherKind, SecondInterruptTest,
                         ::testing::Values(std::pair(SIGINT, SIGINT), std::pair(SIGINT, SIGTERM),
                                           std::pair(SIGTERM, SIGINT)));

// The summary and the report judge the log by the limits the window keeps,
// with those given on the command line over them.
// The stored limits are in degrees Celsius; in °F they are shown converted,
// and limits given in °F judge exactly as their Celsius equivalents.
TEST_F(ExportProgramTest, InFahrenheitTheSummaryAndReportAndTheLimitsGivenAreInIt)
{
    // Without XDG_CONFIG_HOME the settings are looked for in .config under the test's home. The
    // folder has to be made because the home starts out empty.
    const QString config = m_home.filePath(QStringLiteral(".config/Orvandel"));
    ASSERT_TRUE(QDir().mkpath(config));
    {
        QFile settings(config + QStringLiteral("/Orvandel.conf"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // The limits are 0 and 20 °C even though the unit beside them says F: the unit governs how
        // values are shown, not how they are stored. Shown in Fahrenheit they become 32 and 68.
        settings.write("[Settings]\nLimitLower=0\nLimitUpper=20\nTemperatureUnit=F\n");
    }
    // Takes the arguments by value because it puts the format in front of them. If the run fails,
    // the object is empty and the lookups give zeros and empty strings, so the exit code is
    // checked here first.
    const auto summaryOf = [&](QStringList arguments) {
        arguments.prepend(QStringLiteral("--format=summary"));
        const Finished finished = run(arguments, example("three-samples.json"));
        EXPECT_EQ(finished.exitCode, ExitCode::Written) << finished.errors.toStdString();
        return QJsonDocument::fromJson(finished.output).object();
    };
    // The window's setting is not the command line's: scripts get °C unless they ask.
    const QJsonObject inCelsius = summaryOf({});
    EXPECT_EQ(inCelsius[u"unit"].toString(), u"C");
    EXPECT_EQ(inCelsius[u"limits"][u"upper"].toDouble(), 20.0);

    const QJsonObject stored = summaryOf({QStringLiteral("--unit=F")});
    EXPECT_EQ(stored[u"unit"].toString(), u"F");
    EXPECT_EQ(stored[u"limits"][u"lower"].toDouble(), 32.0);
    EXPECT_EQ(stored[u"limits"][u"upper"].toDouble(), 68.0);
    // The key is called celsius in either unit, while the number follows the unit asked for: 21.5
    // °C appears as 70.7.
    EXPECT_EQ(stored[u"max"][u"celsius"].toDouble(), 70.7);
    EXPECT_EQ(stored[u"min"][u"celsius"].toDouble(), 26.6);
    // The second excursion is the one below the lower limit, with its peak at -3 °C, which is 26.6
    // °F.
    EXPECT_EQ(stored[u"excursions"][1][u"peak"][u"celsius"].toDouble(), 26.6);

    // 70.7 °F is 21.5 °C: an upper limit there is not exceeded by the sample at it.
    const struct
    {
        const char *fahrenheit;
        // The same limit in Celsius: (70.7 - 32) / 1.8 = 21.5 and (70.69 - 32) / 1.8 = 21.4944.
        // The sample of 21.5 °C lies exactly on the first and just above the second, so a rounding
        // error in the conversion would change the verdict.
        const char *celsius;
    } limits[] = {{"70.7", "21.5"}, {"70.69", "21.49444444444444"}, {"26.6", "-3"}, {"46.4", "8"}};
    for (const auto &limit : limits) {
        SCOPED_TRACE(limit.fahrenheit);
        // -40 is the same temperature on both scales, so one text serves both runs. It replaces
        // the stored lower limit and lies below all the upper limits tried, of which -3 °C is the
        // lowest.
        const QJsonObject f = summaryOf({QStringLiteral("--unit=F"),
                                         QStringLiteral("--upper=") + QLatin1String(limit.fahrenheit),
                                         QStringLiteral("--lower=-40")});
        const QJsonObject c = summaryOf({QStringLiteral("--upper=") + QLatin1String(limit.celsius),
                                         QStringLiteral("--lower=-40")});
        // The limit comes back exactly as it was given; converting it to Celsius and back must not
        // leave a trace in the number.
        EXPECT_EQ(f[u"limits"][u"upper"].toDouble(), QByteArray(limit.fahrenheit).toDouble());
        for (const char16_t *key : {u"above", u"below", u"alarm"})
            EXPECT_EQ(f[key], c[key]) << QString::fromUtf16(key).toStdString();
    }

    // The limit given is compared with the stored one after both are in the same unit: 77 °F is 25
    // °C and not below 20 °C, which the message shows as 68 °F.
    Finished finished = run({QStringLiteral("--format=summary"), QStringLiteral("--unit=F"),
                             QStringLiteral("--lower=77")},
                            example("three-samples.json"));
    EXPECT_EQ(finished.exitCode, ExitCode::Usage);
    EXPECT_TRUE(finished.errors.startsWith(
            "The lower limit, 77 \u00B0F, is not below the upper limit, 68 \u00B0F.\n"))
            << finished.errors.toStdString();

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    finished = run({QStringLiteral("--format"), QStringLiteral("report"), QStringLiteral("-o"), pdf,
                    QStringLiteral("--unit=F"), QStringLiteral("--with-samples")},
                   example("three-samples.json"));
    ASSERT_EQ(finished.exitCode, ExitCode::Written) << finished.errors.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!text.waitForFinished(60000) || text.exitStatus() != QProcess::NormalExit)
        GTEST_SKIP() << "pdftotext is needed to read the report back";
    const QByteArray read = text.readAllStandardOutput().simplified();
    // The two stored limits and the highest and lowest sample, all converted.
    for (const char *shown : {"68 \u00B0F", "32 \u00B0F", "70.7 \u00B0F", "26.6 \u00B0F"}) {
        EXPECT_TRUE(read.contains(shown)) << shown << "\n" << read.toStdString();
    }
    // The samples are listed too, so this covers the whole report: no value or heading may have
    // stayed in Celsius.
    EXPECT_FALSE(read.contains("\u00B0C")) << read.toStdString();
}

TEST_F(ExportProgramTest, SummaryAndReportUseTheStoredLimitsAndTheGivenOnes)
{
    const QString config = m_home.filePath(QStringLiteral(".config/Orvandel"));
    ASSERT_TRUE(QDir().mkpath(config));
    {
        QFile settings(config + QStringLiteral("/Orvandel.conf"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // Limits without a unit, a delay or warning limits, so what the program assumes for those
        // is part of what the runs below check.
        settings.write("[Settings]\nLimitLower=0\nLimitUpper=20\n");
    }
    // 21.5, -3 and 0.5 °C, ten minutes apart.
    Finished finished = run({QStringLiteral("--format=summary")}, example("three-samples.json"));
    ASSERT_EQ(finished.exitCode, ExitCode::Written) << finished.errors.toStdString();
    QJsonObject summary = QJsonDocument::fromJson(finished.output).object();
    EXPECT_EQ(summary[u"samples"].toInteger(), 3);
    EXPECT_EQ(summary[u"first"].toString(), u"2023-11-15T13:05:00+01:00");
    EXPECT_EQ(summary[u"limits"][u"upper"].toDouble(), 20.0);
    // Each sample stands for the ten minutes until the next. 21.5 lies above 20 from 13:05 to
    // 13:15, which is 600 seconds, and -3 lies below 0 from 13:15 to 13:25. The last sample, 0.5,
    // is within the limits again and ends the second excursion, so there are two, the one below at
    // index 1.
    EXPECT_EQ(summary[u"above"][u"seconds"].toInteger(), 600);
    EXPECT_EQ(summary[u"below"][u"excursions"].toInteger(), 1);
    EXPECT_EQ(summary[u"alarm"][u"state"].toString(), u"alarm");
    EXPECT_EQ(summary[u"alarm"][u"first"].toString(), u"2023-11-15T13:05:00+01:00");
    EXPECT_EQ(summary[u"excursions"].toArray().size(), 2);
    EXPECT_EQ(summary[u"excursions"][1][u"side"].toString(), u"below");
    EXPECT_EQ(summary[u"excursions"][1][u"end"].toString(), u"2023-11-15T13:25:00+01:00");
    EXPECT_EQ(summary[u"excursions"][1][u"peak"][u"celsius"].toDouble(), -3.0);
    EXPECT_TRUE(summary[u"excursions"][1][u"alarm"].toBool());

    // Limits of -5 and 22 enclose all three samples. They replace the stored ones for this run,
    // the alarm goes away, and its time is null instead of an empty text.
    finished = run({QStringLiteral("--format=summary"), QStringLiteral("--upper=22"),
                    QStringLiteral("--lower=-5")},
                   example("three-samples.json"));
    summary = QJsonDocument::fromJson(finished.output).object();
    EXPECT_EQ(summary[u"alarm"][u"state"].toString(), u"ok");
    EXPECT_TRUE(summary[u"alarm"][u"first"].isNull());

    // With the stored limits back in force, the log is outside them for ten minutes on either
    // side, twenty together, which does not reach the delay of 30. The state is ok, yet the
    // excursion above is still reported with the time it began.
    finished = run({QStringLiteral("--format=summary"), QStringLiteral("--delay=30"),
                    QStringLiteral("--delay-mode=total")},
                   example("three-samples.json"));
    summary = QJsonDocument::fromJson(finished.output).object();
    EXPECT_EQ(summary[u"alarm"][u"state"].toString(), u"ok");
    EXPECT_EQ(summary[u"limits"][u"delay_minutes"].toInteger(), 30);
    EXPECT_EQ(summary[u"limits"][u"delay_mode"].toString(), u"total");
    EXPECT_EQ(summary[u"above"][u"longest_from"].toString(), u"2023-11-15T13:05:00+01:00");

    // Just one limit is given and clashes with the stored other one: the check has to look at the
    // combined pair, not at the command line alone.
    finished = run({QStringLiteral("--format=summary"), QStringLiteral("--lower=25")},
                   example("three-samples.json"));
    EXPECT_EQ(finished.exitCode, ExitCode::Usage);
    EXPECT_TRUE(finished.output.isEmpty());
    EXPECT_TRUE(finished.errors.startsWith(
            "The lower limit, 25 \u00B0C, is not below the upper limit, 20 \u00B0C.\n"))
            << finished.errors.toStdString();

    // No warning limits stored: the warning's state says so; given ones are judged.
    finished = run({QStringLiteral("--format=summary")}, example("three-samples.json"));
    summary = QJsonDocument::fromJson(finished.output).object();
    EXPECT_EQ(summary[u"warning"][u"state"].toString(), u"no limits");
    EXPECT_TRUE(summary[u"warning"][u"first"].isNull());
    // The alarm limits enclose all samples while the warning limits of 1 and 21 do not: 21.5 is
    // above 21 from the first sample on. Warning and alarm are thus judged separately.
    finished = run({QStringLiteral("--format=summary"), QStringLiteral("--upper=22"),
                    QStringLiteral("--lower=-5"), QStringLiteral("--warn-upper=21"),
                    QStringLiteral("--warn-lower"), QStringLiteral("1")},
                   example("three-samples.json"));
    ASSERT_EQ(finished.exitCode, ExitCode::Written) << finished.errors.toStdString();
    summary = QJsonDocument::fromJson(finished.output).object();
    EXPECT_EQ(summary[u"alarm"][u"state"].toString(), u"ok");
    EXPECT_EQ(summary[u"warning"][u"state"].toString(), u"warning");
    EXPECT_EQ(summary[u"warning"][u"first"].toString(), u"2023-11-15T13:05:00+01:00");
    // The warning limits have an order check of their own, with a message that names them as such.
    finished = run({QStringLiteral("--format=summary"), QStringLiteral("--warn-lower=8"),
                    QStringLiteral("--warn-upper=3")},
                   example("three-samples.json"));
    EXPECT_EQ(finished.exitCode, ExitCode::Usage);
    EXPECT_TRUE(finished.output.isEmpty());
    EXPECT_TRUE(finished.errors.startsWith(
            "The lower warning limit, 8 \u00B0C, is not below the upper warning limit, 3 \u00B0C.\n"))
            << finished.errors.toStdString();

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    // No limits are given, so the report judges by the stored 0 and 20 °C.
    finished = run({QStringLiteral("--format"), QStringLiteral("report"), QStringLiteral("-o"), pdf},
                   example("three-samples.json"));
    EXPECT_EQ(finished.exitCode, ExitCode::Written) << finished.errors.toStdString();
    EXPECT_TRUE(finished.output.isEmpty());
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    // The sentence below is longer than a line of the page, so the line breaks have to be turned
    // into blanks before it can be found as a whole.
    const QByteArray read = text.readAllStandardOutput().simplified();
    EXPECT_TRUE(read.contains(
            "Alarm: the upper limit was exceeded for 10 min in all, in one excursion (11/15/2023 "
            "1:05:00 PM to 1:15:00 PM); the alarm delay of 0 min (one excursion) was met at 11/15/2023 "
            "1:05:00 PM"))
            << read.toStdString();
}

} // namespace
} // namespace orvandel::cli
