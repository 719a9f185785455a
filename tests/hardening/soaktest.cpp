// A thousand downloads in a row in one window (a hundred in the sanitizer
// builds): logs, buses without a logger and failures in turn. Nothing may
// pile up, and the adapter must come back every time.

#include "busfile.h"
#include "loadedcomponent.h"
#include "messagecatcher.h"
#include "processmemory.h"
#include "programwindow.h"

#include "log/displaytexts.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvandel::hardening {
namespace {

// GCC says which sanitizer a build has by macros, clang by __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVANDEL_SANITIZED_BUILD
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(ORVANDEL_SANITIZED_BUILD)
// AddressSanitizer holds freed memory back in quarantine, so resident memory
// says nothing about leaks there; LeakSanitizer checks those at the end
// instead, and a hundred downloads leave any leak of one download a hundred
// times over, as a thousand would. ThreadSanitizer sees every kind of
// download's threads in the first three.
constexpr int downloadCount = 100;
constexpr bool measureMemory = false;
#else
constexpr int downloadCount = 1000;
constexpr bool measureMemory = true;
#endif
constexpr int samples = 10000;
constexpr int failingIndex = samples / 2;
// 2023-11-15 12:00 UTC, and the first sample five minutes on.
constexpr qint64 recordingStartSecs = 1700049600;
constexpr qint64 firstSampleSecs = recordingStartSecs + 300;

enum class Kind { Log, NoDevice, Failure };

// Downloads 1, 4, 7, ... read the log; 2, 5, 8, ... find no logger; 3, 6,
// 9, ... fail halfway through the log.
Kind kindOf(int download)
{
    return download % 3 == 1 ? Kind::Log : download % 3 == 2 ? Kind::NoDevice : Kind::Failure;
}

// A generated log (raw sample i is i, a sixteenth of a degree each) and the
// injections that make each download what kindOf says.
QByteArray soakBus()
{
    QStringList injections;
    qint64 getAtCalls = 0;
    for (int download = 1; download <= downloadCount; ++download) {
        switch (kindOf(download)) {
        case Kind::Log:
            getAtCalls += samples;
            break;
        case Kind::NoDevice:
            injections << QStringLiteral(R"({"operation": "findFirstDevice", "call": %1, "result": false})")
                              .arg(download);
            break;
        case Kind::Failure:
            getAtCalls += failingIndex + 1;
            injections << QStringLiteral(R"({"operation": "getAt", "call": %1, "fail": "Checksum error."})")
                              .arg(getAtCalls);
            break;
        }
    }
    return QStringLiteral(R"({
    "devices": [{
        "family": 33,
        "recording": {
            "startMillis": "%1",
            "firstSampleOffsetMillis": 300000,
            "intervalMinutes": 10,
            "generated": {"size": %2, "ramp": {"start": 0, "step": 1}}
        }
    }],
    "injections": [%3]
})")
        .arg(recordingStartSecs * 1000)
        .arg(samples)
        .arg(injections.join(QStringLiteral(",\n")))
        .toUtf8();
}

TEST(Soak, DownloadsInARowKeepTheAdapterFreeAndMemoryLevel)
{
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("Orvandel.conf")), QSettings::IniFormat);
    MessageCatcher messages;
    const BusFile bus(soakBus());
    ProgramWindow program(store);
    const QString failure =
        QStringLiteral("Reading sample %1 failed: Checksum error. (getAt(%2))").arg(failingIndex + 1).arg(failingIndex);

    QElapsedTimer clock;
    clock.start();
    qint64 residentAfter100 = 0;
    for (int download = 1; download <= downloadCount; ++download) {
        SCOPED_TRACE(download);
        program.getTemperatureLog();
        const std::vector<CaughtMessage> shown = messages.take();
        switch (kindOf(download)) {
        case Kind::Log:
            ASSERT_TRUE(shown.empty()) << shown.front().text.toStdString();
            break;
        case Kind::NoDevice:
            ASSERT_EQ(shown.size(), 1u);
            ASSERT_EQ(shown[0].text, QStringLiteral("No Quillometer devices found"));
            break;
        case Kind::Failure:
            ASSERT_EQ(shown.size(), 1u);
            ASSERT_EQ(shown[0].text, failure);
            break;
        }
        ASSERT_TRUE(LoadedComponent::adapterReleased());
        if (download == 100)
            residentAfter100 = ProcessMemory::residentKiB();
    }
    const qint64 residentAtEnd = ProcessMemory::residentKiB();
    std::printf("%d downloads in %lld ms; resident after 100: %lld KiB, after %d: %lld KiB\n",
                downloadCount, static_cast<long long>(clock.elapsed()),
                static_cast<long long>(residentAfter100), downloadCount,
                static_cast<long long>(residentAtEnd));

    // The last download read the log: the table shows all of it.
    ASSERT_EQ(kindOf(downloadCount), Kind::Log);
    const TableSnapshot table = program.table();
    ASSERT_EQ(table.celsius.size(), samples);
    const QLocale locale;
    for (const int row : {0, 1, samples / 2, samples - 1}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(table.celsius[row], log::temperatureText(row * 0.0625, locale));
        const QDateTime local =
            QDateTime::fromSecsSinceEpoch(firstSampleSecs + qint64(row) * 600, Qt::LocalTime);
        EXPECT_EQ(table.times[row], log::generalDateText(local, locale));
    }
    EXPECT_EQ(table.currentRow, samples - 1);

    if (measureMemory) {
        ASSERT_GT(residentAfter100, 0);
        EXPECT_LE(residentAtEnd - residentAfter100, 4 * 1024)
            << "resident memory grew from " << residentAfter100 << " KiB to " << residentAtEnd << " KiB";
    }
}

} // namespace
} // namespace orvandel::hardening
