/*
 * Pins the words and bar figures that RunStatus makes of a download, while it runs and once it is
 * over. For a running one, start() sets the clock's origin and update() turns a progress, a cancel
 * flag and a time into a view; times are passed in as milliseconds, so no test has to wait. The
 * outcome and the archive's answer go through static functions that need no started object.
 * Numbers are grouped by the default locale, so the tests set one themselves instead of relying on
 * the machine's.
 */
#include "app/runstatus.h"

#include "tests/support/qtprinters.h"
#include "tests/support/scopeddefaultlocale.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvandel::app {
namespace {

using download::RunProgress;
using download::RunStage;
using testsupport::ScopedDefaultLocale;

TEST(RunStatus, SaysWhatTheRunDoesAndHowFarItIs)
{
    // A total of -1 means that no count is known yet, and the view then has neither a bar text nor
    // a short text. Once there is a total, the bar runs to 1000 whatever the number of samples, so
    // even 3,000,000,000 samples, more than a 32-bit int holds, fit a progress bar.
    const struct
    {
        const char *what;
        QLocale locale;
        RunProgress progress;
        const char *text;
        // Zero here, with a value of zero, is how a QProgressBar is told to show that it is busy
        // without saying how far.
        int maximum;
        // Thousandths of the total, rounded down: 1023 of 2048 is 499.5 and gives 499, and one
        // sample short of 3,000,000,000 gives 999, so the bar is full only when the last sample is
        // in.
        int value;
        const char *barText;
        // What a panel too narrow for the text shows.
        const char *shortText;
    } cases[] = {
        {"starting", QLocale(QLocale::English, QLocale::UnitedStates), {RunStage::Starting, 0, -1, 0},
         "Searching the bus…", 0, 0, "", ""},
        {"searching", QLocale(QLocale::English, QLocale::UnitedStates),
         {RunStage::SearchingBus, 0, -1, 3}, "Searching the bus…", 0, 0, "", ""},
        {"recording", QLocale(QLocale::English, QLocale::UnitedStates),
         {RunStage::ReadingRecording, 0, -1, 9}, "Reading the recording…", 0, 0, "", ""},
        {"first sample", QLocale(QLocale::English, QLocale::UnitedStates),
         {RunStage::ReadingSamples, 0, 2048, 17}, "Reading samples: 0 of 2,048", 1000, 0, "0 of 2,048",
         "0 of 2,048"},
        {"half way", QLocale(QLocale::English, QLocale::UnitedStates),
         {RunStage::ReadingSamples, 1023, 2048, 2063}, "Reading samples: 1,023 of 2,048", 1000, 499,
         "1,023 of 2,048", "1,023 of 2,048"},
        {"half way, German digits", QLocale(QLocale::German, QLocale::Germany),
         {RunStage::ReadingSamples, 1023, 2048, 2063}, "Reading samples: 1.023 of 2.048", 1000, 499,
         "1.023 of 2.048", "1.023 of 2.048"},
        {"last read", QLocale(QLocale::English, QLocale::UnitedStates),
         {RunStage::ReadingSamples, 2048, 2048, 4113}, "Reading samples: 2,048 of 2,048", 1000, 1000,
         "2,048 of 2,048", "2,048 of 2,048"},
        {"more samples than an int counts", QLocale(QLocale::English, QLocale::UnitedStates),
         {RunStage::ReadingSamples, 2999999999, 3000000000, 1},
         "Reading samples: 2,999,999,999 of 3,000,000,000", 1000, 999,
         "2,999,999,999 of 3,000,000,000", "2,999,999,999 of 3,000,000,000"},
        // The bar still shows the count; the panel's words have none to keep.
        {"giving back", QLocale(QLocale::English, QLocale::UnitedStates),
         {RunStage::GivingBack, 2048, 2048, 4114}, "Giving the adapter back…", 1000, 1000,
         "2,048 of 2,048", ""},
        {"giving back after no log", QLocale(QLocale::English, QLocale::UnitedStates),
         {RunStage::GivingBack, 0, -1, 6}, "Giving the adapter back…", 0, 0, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Set before update() makes its text, and put back at the end of the round, so a German
        // case does not colour the next one.
        const ScopedDefaultLocale locale(c.locale);
        RunStatus status;
        status.start(0);
        // Only 10 ms after the start, well inside the two seconds after which the text would turn
        // to waiting for the device.
        const RunStatus::View view = status.update(c.progress, false, 10);
        EXPECT_EQ(view.text, QString::fromUtf8(c.text));
        EXPECT_EQ(view.maximum, c.maximum);
        EXPECT_EQ(view.value, c.value);
        EXPECT_EQ(view.barText, QString::fromUtf8(c.barText));
        EXPECT_EQ(view.shortText, QString::fromUtf8(c.shortText));
    }
}

TEST(RunStatus, SaysWhenTheDeviceHasBeenQuietForTwoSeconds)
{
    const ScopedDefaultLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString waiting = QStringLiteral("Waiting for the device to answer…");
    RunStatus status;
    // Quiet is counted from here until an answer comes: at 2999 it has lasted 1999 ms and the text
    // is still the usual one, at 3000 it has lasted 2000 ms and the text changes.
    status.start(1000);
    RunProgress progress{RunStage::ReadingSamples, 5, 10, 20};

    EXPECT_NE(status.update(progress, false, 1000).text, waiting);
    EXPECT_NE(status.update(progress, false, 2999).text, waiting);
    EXPECT_EQ(status.update(progress, false, 3000).text, waiting);
    // An answer, even one the poll only sees late, starts the count again.
    progress.answers = 21;
    // The count of answers went from 20 to 21, though the samples stand still at 5. The new quiet
    // time runs from this poll at 9000, not from the one at 3000, so it is full at 11000.
    EXPECT_EQ(status.update(progress, false, 9000).text, QStringLiteral("Reading samples: 5 of 10"));
    EXPECT_NE(status.update(progress, false, 10999).text, waiting);
    EXPECT_EQ(status.update(progress, false, 11000).text, waiting);
    // A fresh run starts from its own first poll.
    status.start(20000);
    EXPECT_NE(status.update(progress, false, 20010).text, waiting);
}

TEST(RunStatus, ACancelledRunSaysItStopsInWordsThatDifferFromTheStart)
{
    const ScopedDefaultLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    RunStatus status;
    status.start(0);
    const RunProgress progress{RunStage::ReadingSamples, 5, 10, 20};
    // Before Esc: busy, then quiet; after it, the same two moments.
    const QString busy = status.update(progress, false, 10).text;
    // The stage and the answers are unchanged after 5000 ms, so this is the waiting text, and the
    // loop below compares against both kinds of wording.
    const QString quiet = status.update(progress, false, 5000).text;
    status.start(0);
    for (const qint64 now : {10, 5000}) {
        // The cancel flag outranks the quiet time: at 10 and at 5000 the text is the same, where
        // an uncancelled run would have changed to waiting.
        const QString stopping = status.update(progress, true, now).text;
        EXPECT_EQ(stopping, QStringLiteral("Stopping once the device answers…"));
        // A panel that shows only the first word still tells them apart.
        for (const QString &before : {busy, quiet})
            EXPECT_NE(stopping.section(u' ', 0, 0), before.section(u' ', 0, 0)) << before.toStdString();
    }
}

TEST(RunStatus, OutcomeSaysWhatCameOfTheRun)
{
    const ScopedDefaultLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    // The number of samples is what matters here; start, interval and temperature are just filler.
    // An error may come along with a log, as when the samples were read but the adapter could not
    // be given back.
    const auto withLog = [](size_t samples, QString error = {}) {
        download::DownloadResult result;
        result.log = log::TemperatureLog(0, 60, std::vector<double>(samples, 20.0));
        result.error = std::move(error);
        return result;
    };
    download::DownloadResult noDevice;
    noDevice.noDevice = true;
    download::DownloadResult cancelled;
    cancelled.cancelled = true;
    // Both set at once, to show that the cancel is what gets told and the error is left out of the
    // status.
    download::DownloadResult cancelledAndHeld;
    cancelledAndHeld.cancelled = true;
    cancelledAndHeld.error = QStringLiteral("Giving the bus adapter back failed. (freePort)");
    download::DownloadResult failed;
    failed.error = QStringLiteral("Reading sample 4 failed. (getAt(3))");

    // A log that was read wins over an error, so three samples stay "3 samples". A result without
    // a log says "No samples", while a log holding none says that the logger was empty.
    const struct
    {
        const char *what;
        download::DownloadResult result;
        const char *text;
    } cases[] = {
        {"a log", withLog(2048), "2,048 samples"},
        {"one sample", withLog(1), "1 sample"},
        {"a log, then a failed give-back", withLog(3, QStringLiteral("freePort failed")),
         "3 samples"},
        {"nothing read", {}, "No samples"},
        {"an empty log", withLog(0), "The logger held no samples"},
        {"no device", noDevice, "No samples"},
        {"cancelled", cancelled, "Download cancelled"},
        {"cancelled, then a failed give-back", cancelledAndHeld, "Download cancelled"},
        {"failed", failed, "Download failed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunStatus::outcomeText(c.result), QLatin1String(c.text));
    }

    // An empty log leaves the earlier one in the table: the status says so.
    EXPECT_EQ(RunStatus::outcomeText(withLog(0), true),
              QStringLiteral("The logger held no samples; the earlier download is still shown"));
    // The flag for an earlier log matters only when an empty log came back: five samples replace
    // the table, and a missing device keeps its short text.
    EXPECT_EQ(RunStatus::outcomeText(withLog(5), true), QStringLiteral("5 samples"));
    EXPECT_EQ(RunStatus::outcomeText(noDevice, true), QStringLiteral("No samples"));

    // Laid over the English locale until the test ends. Only the digits follow it; the words stay
    // English.
    const ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(RunStatus::outcomeText(withLog(2048)), QStringLiteral("2.048 samples"));
}

TEST(RunStatus, KeptSaysHowManySamplesAndWhereTheyWent)
{
    const ScopedDefaultLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Builds the archive's answer from the three things the text depends on: where the log went,
    // whether it still has to be sent, and why it was not kept.
    const auto saved = [](bool shared, bool waiting, const char *error) {
        archive::Archive::Saved result;
        result.shared = shared;
        result.waitingToSend = waiting;
        result.error = QString::fromUtf8(error);
        return result;
    };
    // Waiting outranks the error: a log held on this computer because the server is away counts as
    // kept, and the reason is not shown. An error without waiting means it was not kept, and then
    // the reason is shown.
    const struct
    {
        const char *what;
        qsizetype samples;
        bool earlierLogShown;
        archive::Archive::Saved saved;
        const char *text;
    } cases[] = {
        {"kept", 100, false, saved(false, false, ""), "100 samples, kept in the archive"},
        {"grouped", 2048, false, saved(false, false, ""), "2,048 samples, kept in the archive"},
        {"one", 1, false, saved(false, false, ""), "1 sample, kept in the archive"},
        {"shared", 3, false, saved(true, false, ""), "3 samples, kept in the shared archive"},
        {"waiting", 3, false, saved(false, true, "The server is away."),
         "3 samples, kept on this computer; will be sent to the server"},
        {"failed", 100, false, saved(false, false, "The disk is full."),
         "100 samples; not kept: The disk is full."},
        {"empty", 0, false, saved(false, false, ""), "No samples, kept in the archive"},
        {"empty over an earlier log", 0, true, saved(false, false, ""),
         "No samples, kept in the archive; the earlier download is still shown"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunStatus::keptText(c.samples, c.earlierLogShown, c.saved), QString::fromUtf8(c.text));
    }
}

} // namespace
} // namespace orvandel::app
