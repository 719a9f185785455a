// The archive: saving a long log durably against writing the same bytes
// durably to a file, opening it back with its digest checked, listing many
// entries, and the bytes a sample takes on disk. See README.md.

#include "archive/archive.h"
#include "archive/keeping.h"
#include "archive/samplebytes.h"
#include "archivesetup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

#include <benchmark/benchmark.h>

namespace {

using namespace orvandel;

constexpr qint64 kLongLog = 1'048'576;
constexpr int kListed = 10'000;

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
