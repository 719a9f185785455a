// How fast the export writes a long log as machine and spreadsheet CSV,
// against writing the same number of bytes to the same file system; how long
// the text of Ctrl+C on every row takes; how fast File > Open File reads the
// machine CSV back; and what the export holds in memory meanwhile. See README.md.
//
//   orvandel_bench_export [benchmark options]   the speed cases
//   orvandel_bench_export memory N              peak RSS around one export of N samples

#include "processstatus.h"
#include "export/logfile.h"
#include "export/logwriter.h"
#include "export/machinecsvreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

using namespace orvandel;
using bench::statusKiB;

// Samples one minute apart from 2026-01-01 00:00 UTC, so a long log crosses
// daylight-saving changes; temperatures in 1/16 degree steps from -8 to 24,
// texts of one to seven characters as a real logger's are.
log::TemperatureLog benchLog(qint64 samples)
{
    std::vector<double> celsius;
    celsius.reserve(size_t(samples));
    for (qint64 i = 0; i < samples; ++i)
        celsius.push_back(double(qint32(i % 512) - 128) * 0.0625);
    return log::TemperatureLog(1767225600, 60, std::move(celsius));
}

void useZone(int64_t zoneSet)
{
    if (zoneSet)
        qputenv("TZ", "Europe/Berlin");
    else
        qunsetenv("TZ");
    tzset();
}

// In the folder the benchmark runs in, so both cases meet one file system.
QTemporaryDir &scratch()
{
    static QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/orvandel-bench-XXXXXX"));
    return folder;
}

void countBytes(benchmark::State &state, qint64 samples, qint64 bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["per_sample"] = benchmark::Counter(
            double(samples), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["file_MB"] = double(bytes) / 1e6;
}

// The export as the window and orvandel-export -o do it: the writer through
// a temporary file renamed into place.
void exportCsv(benchmark::State &state, exporting::Format format)
{
    const qint64 samples = state.range(0);
    useZone(state.range(1));
    const log::TemperatureLog log = benchLog(samples);
    const QString path = scratch().filePath(QStringLiteral("export.csv"));
    const exporting::LogWriter writer(format, QLocale(QLocale::German, QLocale::Germany));
    for (auto _ : state) {
        const QString error = exporting::writeLogFile(path, log, writer);
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    countBytes(state, samples, QFileInfo(path).size());
}

// What Ctrl+C of every row makes before the clipboard takes it: the whole
// log as the TSV text, on the window's thread.
void clipboardText(benchmark::State &state)
{
    const qint64 samples = state.range(0);
    useZone(1);
    const log::TemperatureLog log = benchLog(samples);
    const exporting::LogWriter writer(exporting::Format::Tsv, QLocale(QLocale::German, QLocale::Germany));
    qsizetype characters = 0;
    for (auto _ : state) {
        const QString text = writer.text(log, {{0, samples - 1}});
        characters = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    countBytes(state, samples, characters);
}

// The floor: the same number of bytes as the export in `format` writes,
// already made, through the same kind of file in chunks of the same size.
void writeBytes(benchmark::State &state, exporting::Format format)
{
    const qint64 samples = state.range(0);
    useZone(1);
    const QString sized = scratch().filePath(QStringLiteral("sized.csv"));
    if (!exporting::writeLogFile(sized, benchLog(samples),
                                 exporting::LogWriter(format, QLocale(QLocale::German, QLocale::Germany)))
                 .isEmpty()) {
        state.SkipWithError("could not size the file");
        return;
    }
    const qint64 bytes = QFileInfo(sized).size();
    const QByteArray chunk(64 * 1024, 'x');
    const QString path = scratch().filePath(QStringLiteral("bytes.csv"));
    for (auto _ : state) {
        QSaveFile file(path);
        bool written = file.open(QIODevice::WriteOnly);
        for (qint64 left = bytes; written && left > 0; left -= chunk.size())
            written = file.write(chunk.constData(), qMin<qint64>(left, chunk.size())) > 0;
        if (!written || !file.commit()) {
            state.SkipWithError(qPrintable(file.errorString()));
            return;
        }
    }
    countBytes(state, samples, bytes);
}

// File > Open File of the machine CSV as the window's worker does it: the
// file loaded and read into a log. With `loaded` set, the reading alone, of
// the file already in memory.
void openMachineCsv(benchmark::State &state, bool loaded)
{
    const qint64 samples = state.range(0);
    useZone(1);
    const QString path = scratch().filePath(QStringLiteral("open.csv"));
    const log::TemperatureLog written = benchLog(samples);
    if (!exporting::writeLogFile(path, written, exporting::LogWriter(exporting::Format::MachineCsv))
                 .isEmpty()) {
        state.SkipWithError("could not write the file");
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError(qPrintable(file.errorString()));
        return;
    }
    const QByteArray contents = file.readAll();
    for (auto _ : state) {
        const exporting::MachineCsvReader::Result read =
                loaded ? exporting::MachineCsvReader::read(contents, path)
                       : exporting::MachineCsvReader::readFile(path);
        if (!read.log || read.log->size() != samples) {
            state.SkipWithError(read.log ? "the log read back is not the one written"
                                         : qPrintable(read.error));
            return;
        }
    }
    countBytes(state, samples, contents.size());
}

// The log is made first and its pages touched, so the peak before the export
// is the log itself; what the export adds shows in the peak after it.
int memory(qint64 samples)
{
    useZone(1);
    const log::TemperatureLog log = benchLog(samples);
    const long long before = statusKiB("VmHWM");
    const QString error = exporting::writeLogFile(scratch().filePath(QStringLiteral("memory.csv")), log,
                                                  exporting::LogWriter(exporting::Format::MachineCsv));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const long long after = statusKiB("VmHWM");
    std::printf("samples %lld log_kB %lld VmHWM_before_kB %lld VmHWM_after_kB %lld file_kB %lld\n",
                samples, samples * qint64(sizeof(double)) / 1024, before, after,
                QFileInfo(scratch().filePath(QStringLiteral("memory.csv"))).size() / 1024);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "memory") == 0)
        return memory(std::atoll(argv[2]));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::vector<int64_t> sizes = {65536, 1048576};
    for (const int64_t n : sizes) {
        for (const int64_t zone : {1, 0}) {
            benchmark::RegisterBenchmark("ExportMachineCsv", exportCsv, exporting::Format::MachineCsv)
                    ->Args({n, zone})
                    ->ArgNames({"", "tz"})
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
        }
        benchmark::RegisterBenchmark("WriteBytesOfMachineCsv", writeBytes, exporting::Format::MachineCsv)
                ->Arg(n)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        benchmark::RegisterBenchmark("ExportSpreadsheetCsv", exportCsv, exporting::Format::SpreadsheetCsv)
                ->Args({n, 1})
                ->ArgNames({"", "tz"})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        benchmark::RegisterBenchmark("WriteBytesOfSpreadsheetCsv", writeBytes, exporting::Format::SpreadsheetCsv)
                ->Arg(n)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        benchmark::RegisterBenchmark("ClipboardText", clipboardText)->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("OpenMachineCsv", openMachineCsv, false)
                ->Arg(n)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        benchmark::RegisterBenchmark("ReadLoadedMachineCsv", openMachineCsv, true)
                ->Arg(n)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
