// The archive: saving a long log durably against writing the same bytes
// durably to a file, what the audit trail's event adds to a save, opening it
// back with its digest checked, listing many entries, checking a large
// archive, and the bytes a sample takes on disk. See README.md.

#include "archive/archive.h"
#include "archive/keeping.h"
#include "archive/samplebytes.h"
#include "archive/store.h"
#include "archivesetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include <benchmark/benchmark.h>

namespace {

using namespace orvandel;

constexpr qint64 kLongLog = 1'048'576;
constexpr int kListed = 10'000;
// The archive --verify is timed on: a day a minute apart per entry.
constexpr int kVerifiedEntries = 10'000;
constexpr qint64 kVerifiedSamples = 1'440;
constexpr int kVerifiedEvents = 50'000;

using bench::archiveBenchLog;
using bench::scratchFolder;

// The yardstick: the samples' bytes through QSaveFile, which syncs the file
// to the disk before renaming it into place.
void BM_SaveFileSynced(benchmark::State &state)
{
    const QByteArray bytes = archive::sampleBytes(archiveBenchLog(kLongLog).celsius());
    const QString path = scratchFolder().filePath(QStringLiteral("samples.bin"));
    for (auto _ : state) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            state.SkipWithError("the file could not be written");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_SaveFileSynced)->Unit(benchmark::kMillisecond)->UseRealTime();

// How a case keeps its saves: as the window does, through one Keeping kept
// from save to save with its checkpoint after each outcome is told; the
// window's first save, through a Keeping for many saves that is new; as
// orvandel-export does, a Keeping for one save whose checkpoint and close
// run as it ends, after the outcome; or that same save with its checkpoint
// and close timed too (the copy of the entry from the log into the main file).
enum class Kept { ByTheWindow, FirstByTheWindow, Once, OnceCheckpointed };

// One entry a save, each a new recording, into one archive: the archive
// opened (or kept open), the digest, the duplicate check and the synced
// commit. `k` counts the entries in the case's file across the runs the
// library makes of the case: a recording kept before would only be noted again.
void saveAsKept(benchmark::State &state, Kept kept, qint64 &k)
{
    const QString path = scratchFolder().filePath(
            QStringLiteral("save-%1.sqlite").arg(int(kept)));
    const log::TemperatureLog base = archiveBenchLog(kLongLog);
    std::optional<archive::Keeping> window;
    if (kept == Kept::ByTheWindow)
        window.emplace(path, path, archive::Downloader::current(), archive::Keeping::Saves::Many);
    for (auto _ : state) {
        // A new recording each time: only the first instant differs.
        state.PauseTiming();
        const log::TemperatureLog log(base.firstSampleSecsSinceEpoch() + 60 * ++k, 60, base.celsius(),
                                      base.deviceAddress());
        std::optional<archive::Keeping> once;
        const auto saves = kept == Kept::FirstByTheWindow ? archive::Keeping::Saves::Many
                                                          : archive::Keeping::Saves::One;
        archive::Keeping &keeping =
                window ? *window : once.emplace(path, path, archive::Downloader::current(), saves);
        state.ResumeTiming();
        const archive::Archive::Saved saved = keeping.keep(log, QStringLiteral("bench"), k);
        if (!saved.error.isEmpty() || saved.alreadyKept)
            state.SkipWithError(saved.alreadyKept ? "a recording was saved twice"
                                                  : qPrintable(saved.error));
        if (kept != Kept::OnceCheckpointed)
            state.PauseTiming();
        if (window)
            window->checkpoint();
        once.reset();
        if (kept != Kept::OnceCheckpointed)
            state.ResumeTiming();
    }
    window.reset();
    state.SetBytesProcessed(state.iterations() * kLongLog * qint64(sizeof(double)));
    const double bytes = double(QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size());
    state.counters["bytes_per_sample"] = bytes / double(k * kLongLog);
}

void BM_SaveArchive(benchmark::State &state)
{
    static qint64 kept = 0;
    saveAsKept(state, Kept::ByTheWindow, kept);
}
BENCHMARK(BM_SaveArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveArchiveFirst(benchmark::State &state)
{
    static qint64 kept = 0;
    saveAsKept(state, Kept::FirstByTheWindow, kept);
}
BENCHMARK(BM_SaveArchiveFirst)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveArchiveOnce(benchmark::State &state)
{
    static qint64 kept = 0;
    saveAsKept(state, Kept::Once, kept);
}
BENCHMARK(BM_SaveArchiveOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveArchiveCheckpointed(benchmark::State &state)
{
    static qint64 kept = 0;
    saveAsKept(state, Kept::OnceCheckpointed, kept);
}
BENCHMARK(BM_SaveArchiveCheckpointed)->Unit(benchmark::kMillisecond)->UseRealTime();

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the audit trail adds to a save. Each iteration saves a new recording
// of a long log (the time reported), its "download kept" event inside the
// save's write; then, on the same file, the event alone as it runs inside a
// save: a write begun, the event appended as the archive appends it (its
// details made, the chain's last link read, its digest, the insert), timed,
// and rolled back, since its commit is the save's; then record(), an event
// in a write of its own with its own synced commit, the most an event can
// cost. Counters: `save_ms`, `event_ms`, `record_ms` per iteration, and
// `event_share`, `record_share` of the save.
void BM_SaveWithItsEvent(benchmark::State &state)
{
    const QString path = scratchFolder().filePath(QStringLiteral("events.sqlite"));
    archive::Archive archive(path);
    std::unique_ptr<archive::Store> store = archive::makeStore(path);
    QString error;
    if (!archive.isOpen() || store->openOrCreate(error) != archive::Archive::kSchemaVersion) {
        state.SkipWithError("the archive could not be opened");
        return;
    }
    const log::TemperatureLog base = archiveBenchLog(kLongLog);
    const archive::Downloader downloader = archive::Downloader::current();
    // As large as an export's: a format and a full path.
    const QJsonObject details{{QStringLiteral("format"), QStringLiteral("spreadsheet")},
                              {QStringLiteral("file"), QDir::current().filePath(QStringLiteral("log.csv"))}};
    double save = 0;
    double event = 0;
    double record = 0;
    qint64 k = 0;
    for (auto _ : state) {
        const log::TemperatureLog log(base.firstSampleSecsSinceEpoch() + 60 * ++k, 60, base.celsius(),
                                      base.deviceAddress());
        Clock::time_point start = Clock::now();
        const archive::Archive::Saved saved = archive.save(log, QStringLiteral("bench"), k);
        const double saving = secondsSince(start);
        if (!saved.error.isEmpty() || saved.alreadyKept) {
            state.SkipWithError(saved.alreadyKept ? "a recording was saved twice" : qPrintable(saved.error));
            break;
        }
        save += saving;
        state.SetIterationTime(saving);

        if (!store->beginWrite(error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        start = Clock::now();
        archive::AuditEvent added;
        added.account = downloader.user;
        added.workstation = downloader.workstation;
        added.kind = archive::eventkind::kExported;
        added.entryId = saved.id;
        added.details = QString::fromUtf8(QJsonDocument(details).toJson(QJsonDocument::Compact));
        const bool appended = store->appendEvent(added, error);
        event += secondsSince(start);
        store->rollback();
        if (!appended) {
            state.SkipWithError(qPrintable(error));
            break;
        }

        start = Clock::now();
        error = archive.record(archive::eventkind::kExported, saved.id, details);
        record += secondsSince(start);
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["save_ms"] = save / n * 1e3;
    state.counters["event_ms"] = event / n * 1e3;
    state.counters["record_ms"] = record / n * 1e3;
    state.counters["event_share"] = save > 0 ? event / save : 0;
    state.counters["record_share"] = save > 0 ? record / save : 0;
}
BENCHMARK(BM_SaveWithItsEvent)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// Where the archive --verify checks is made: in memory where the system has
// a folder there. Made through the archive as the program makes it, each
// save and event a synced commit of its own, it would take many minutes on
// a disk; --verify reads it from memory either way, as it does any archive
// the system has cached.
QTemporaryDir &verifiedFolder()
{
    const QString shared = QStringLiteral("/dev/shm");
    static QTemporaryDir folder(
            (QFileInfo(shared).isDir() && QFileInfo(shared).isWritable() ? shared : QDir::tempPath())
            + QStringLiteral("/orvandel-verify-XXXXXX"));
    return folder;
}

// 10,000 entries, each with its "download kept" event, and events recorded
// against them up to 50,000 in all: once per run.
QString verifiedArchive(QString &error)
{
    static const QString path = verifiedFolder().filePath(QStringLiteral("verify.sqlite"));
    static bool made = false;
    if (made)
        return path;
    const auto start = Clock::now();
    archive::Archive archive(path);
    const log::TemperatureLog day = archiveBenchLog(kVerifiedSamples);
    for (int k = 0; k < kVerifiedEntries && error.isEmpty(); ++k) {
        error = archive.save(log::TemperatureLog(day.firstSampleSecsSinceEpoch() + 86400 * qint64(k), 60,
                                                 day.celsius(), day.deviceAddress()),
                             QStringLiteral("bench"), k)
                        .error;
    }
    const QJsonObject details{{QStringLiteral("format"), QStringLiteral("csv")},
                              {QStringLiteral("file"), QStringLiteral("/home/someone/Documents/log.csv")}};
    for (int k = kVerifiedEntries; k < kVerifiedEvents && error.isEmpty(); ++k)
        error = archive.record(archive::eventkind::kExported, 1 + k % kVerifiedEntries, details);
    if (error.isEmpty())
        error = archive.checkpoint();
    made = error.isEmpty();
    std::fprintf(stderr, "The archive to verify took %.1f s to make, in %s\n", secondsSince(start),
                 qPrintable(QFileInfo(path).absolutePath()));
    return path;
}

// --verify: every entry's samples read and their digest checked, and every
// event's link in the chain, in one snapshot.
void BM_Verify(benchmark::State &state)
{
    QString error;
    const QString path = verifiedArchive(error);
    if (!error.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state) {
        archive::Archive archive(path);
        const archive::Archive::Verification verification = archive.verify();
        if (!verification.failure.isEmpty() || verification.entries != kVerifiedEntries
            || verification.events != kVerifiedEvents)
            state.SkipWithError(verification.failure.isEmpty() ? "not every entry and event was checked"
                                                               : qPrintable(verification.failure));
    }
    state.counters["entries"] = double(kVerifiedEntries);
    state.counters["events"] = double(kVerifiedEvents);
}
BENCHMARK(BM_Verify)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// From the entry's id to the log the table shows, its digest checked.
void BM_OpenArchived(benchmark::State &state)
{
    const QString path = scratchFolder().filePath(QStringLiteral("open.sqlite"));
    qint64 id = 0;
    {
        archive::Archive archive(path);
        id = archive.save(archiveBenchLog(kLongLog), QStringLiteral("bench"), 1).id;
    }
    for (auto _ : state) {
        archive::Archive archive(path);
        const archive::Archive::Opened opened = archive.read(id);
        if (!opened.log || opened.log->size() != kLongLog)
            state.SkipWithError("the entry did not open");
        benchmark::DoNotOptimize(opened.log);
    }
}
BENCHMARK(BM_OpenArchived)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten thousand entries of 1,000 samples each: the listing reads no samples.
void BM_List(benchmark::State &state)
{
    const QString path = scratchFolder().filePath(QStringLiteral("list.sqlite"));
    {
        archive::Archive archive(path);
        const log::TemperatureLog log = archiveBenchLog(1000);
        for (int k = 0; k < kListed; ++k) {
            archive.save(log::TemperatureLog(1767225600 + 60 * k, 60, log.celsius(), log.deviceAddress()),
                         QStringLiteral("bench"), k);
        }
    }
    for (auto _ : state) {
        archive::Archive archive(path);
        const archive::Archive::Listing listing = archive.list();
        if (listing.entries.size() != size_t(kListed))
            state.SkipWithError("the listing is short");
    }
}
BENCHMARK(BM_List)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The file's size after one entry of a long log, checkpointed into the main file.
void BM_SizeOnDisk(benchmark::State &state)
{
    const QString path = scratchFolder().filePath(QStringLiteral("size.sqlite"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        state.ResumeTiming();
        archive::Archive archive(path);
        archive.save(archiveBenchLog(kLongLog), QStringLiteral("bench"), 1);
    }
    // Closed: the last connection folds the log into the main file.
    const double bytes = double(QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size());
    state.counters["bytes_per_sample"] = bytes / double(kLongLog);
}
BENCHMARK(BM_SizeOnDisk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
