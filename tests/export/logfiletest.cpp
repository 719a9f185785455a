/*
 * Checks writeLogFile on real files: a finished write replaces the old file, while a failed or
 * cancelled one leaves the old bytes in place and no temporary file beside them. The fixture gives
 * each test its own temporary folder, a long log and a CSV writer. writeLogFile returns an error
 * text that is empty on success and also after a cancel, so the cancel tests ask the WriteControl
 * what happened. Two tests provoke failures through POSIX means, folder permissions and a file
 * size limit, and must undo them before they end.
 */
#include "export/logfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace orvandel::exporting {
namespace {

using log::TemperatureLog;

class LogFileTest : public ::testing::Test
{
protected:
    // Only joins the names and creates nothing, so it can also name a path in a folder that does
    // not exist.
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    // ASSERT_TRUE ends only this helper, not the test calling it. The QFile closes at the end of
    // the scope, so the bytes are on file before writeLogFile runs.
    void writeOld(const QString &file)
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(m_oldContents);
    }

    // A missing or unreadable file gives empty bytes, which differ from m_oldContents, so a lost
    // old file fails the comparison.
    QByteArray contents(const QString &file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Hidden entries are listed too, so that a leftover temporary file with a leading dot would be
    // noticed.
    QStringList entries(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
    const QByteArray m_oldContents = "the old log\n";
    // 200000 samples, 600 seconds apart. The length matters: the output must exceed the file size
    // limit set below and span several looks for a cancel request.
    const TemperatureLog m_log{0, 600, std::vector<double>(200000, 21.5)};
    const LogWriter m_writer{Format::MachineCsv};
};

TEST_F(LogFileTest, AWrittenFileReplacesTheOldOneWholeAndLeavesNothingElse)
{
    const QString file = path("log.csv");
    writeOld(file);
    EXPECT_EQ(writeLogFile(file, m_log, m_writer), QString());
    const QByteArray written = contents(file);
    EXPECT_TRUE(written.startsWith("time,utc,celsius\r\n1970-01-01T"));
    // One line for the header and one for each sample: 200001 line ends.
    EXPECT_EQ(written.count('\n'), m_log.size() + 1);
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("log.csv")});
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedIsReportedWithItsPathAndReason)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    const struct
    {
        const char *what;
        QString target;
        const char *reason;
    } cases[] = {
        {"a path that is a folder", path("folder"), "directory"},
        {"a folder that does not exist", path("missing/log.csv"), "No such file or directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = entries(m_dir.path());
        const QString error = writeLogFile(c.target, m_log, m_writer);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write \"%1\": ").arg(c.target)))
                << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_EQ(entries(m_dir.path()), before);
        // The listing above does not look into subfolders, so the target folder is checked for
        // leftovers on its own.
        EXPECT_TRUE(entries(path("folder")).isEmpty());
    }
}

TEST_F(LogFileTest, AReadOnlyFolderKeepsItsOldFile)
{
    const QString folder = path("readonly");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("readonly")));
    const QString file = folder + QStringLiteral("/log.csv");
    writeOld(file);
    // Without write permission on the folder no new file can be made in it, though the old log.csv
    // could still be opened for writing. Overwriting it in place would therefore succeed, and the
    // contents check below would catch that.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const auto writable = [&] { return ::access(QFile::encodeName(folder).constData(), W_OK) == 0; };
    if (writable()) {
        // GTEST_SKIP returns from the test, so the permissions are given back first; otherwise the
        // temporary folder could not be emptied on removal.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "the folder stays writable for this user (root)";
    }
    const QString error = writeLogFile(file, m_log, m_writer);
    // Given back before the checks, so that the folder can be removed whatever they find.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write \"%1\": ").arg(file))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("Permission denied"))) << error.toStdString();
    EXPECT_EQ(contents(file), m_oldContents);
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("log.csv")});
}

// A write that fails halfway, as on a full disk: a file size limit makes the
// system refuse the write once the temporary file reaches it.
TEST_F(LogFileTest, AWriteFailingHalfwayKeepsTheOldFileAndLeavesNoTemporary)
{
    const QString file = path("log.csv");
    writeOld(file);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with the error "File
    // too large" instead, so this must come before the limit is set.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, so an ordinary user may raise the soft
    // one again afterwards.
    rlimit limited = previous;
    limited.rlim_cur = 256 * 1024; // far less than the log's 10 MB
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QString error = writeLogFile(file, m_log, m_writer);
    // The limit holds for the whole process, so it is lifted before anything else writes a file,
    // and before the signal gets its old handler back.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write \"%1\": ").arg(file))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("File too large"))) << error.toStdString();
    EXPECT_EQ(contents(file), m_oldContents);
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("log.csv")});
}

// The writer looks for a cancel request only every few thousand rows, so by
// its first look it has already handed several chunks to the temporary file:
// a cancel then is one half-way through the file.
TEST_F(LogFileTest, ACancelledWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    for (const Format format : {Format::MachineCsv, Format::SpreadsheetCsv, Format::Tsv, Format::TableView}) {
        SCOPED_TRACE(int(format));
        const QString file = path("log.csv");
        writeOld(file);
        WriteControl control;
        // Requested before the write starts, and the request stays set until the writer first
        // looks for it.
        control.requestCancel();
        EXPECT_EQ(writeLogFile(file, m_log, LogWriter(format), &control), QString());
        EXPECT_TRUE(control.stoppedByCancel());
        EXPECT_GT(control.rowsWritten(), 0);
        // Fewer rows than the log holds shows that the write really broke off, rather than
        // finishing and then reporting a cancel.
        EXPECT_LT(control.rowsWritten(), control.rowCount());
        EXPECT_EQ(contents(file), m_oldContents);
        EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("log.csv")});
    }
}

TEST_F(LogFileTest, AWriteNotCancelledSaysAllItsRows)
{
    WriteControl control;
    EXPECT_EQ(writeLogFile(path("log.csv"), m_log, m_writer, &control), QString());
    EXPECT_FALSE(control.stoppedByCancel());
    EXPECT_EQ(control.rowsWritten(), m_log.size());
    EXPECT_EQ(control.rowCount(), m_log.size());
}

} // namespace
} // namespace orvandel::exporting
