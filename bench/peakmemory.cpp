// Prints what the process holds in memory after one of two things, for
// memory.sh to compare against a run that does less:
//
//   orvandel_bench_memory shown N         the window downloads and shows N samples (0: only shown)
//   orvandel_bench_memory devicesim FILE  the device component, loaded as the program
//                                         loads it, reads the bus FILE and is asked
//                                         for its log's size

#include "tests/support/scopedarchive.h"
#include "processstatus.h"
#include "shownwindow.h"

#include "platform/devicecomponentloader.h"

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

using namespace orvandel;
using bench::statusKiB;

void printMemory(long long samples)
{
    std::printf("samples %lld VmHWM_kB %lld VmRSS_kB %lld\n", samples, statusKiB("VmHWM"),
                statusKiB("VmRSS"));
}

int shown(int argc, char **argv, long long samples)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication application(argc, argv);
    // The window keeps each download; never in the user's archive.
    const testsupport::ScopedArchive archive;
    bench::ShownWindow window;
    window.paint();
    if (samples > 0) {
        window.provider().setSampleCount(samples);
        const QString error = window.downloadAndPaint();
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    printMemory(samples);
    return 0;
}

int deviceSim(int argc, char **argv, const char *busFile)
{
    qputenv("DEVICESIM_BUS", busFile);
    QCoreApplication application(argc, argv);
    const auto provider = platform::DeviceComponentLoader().createProvider();
    const auto adapter = provider->openAdapter();
    adapter->targetFamily(33);
    adapter->beginExclusive(true);
    adapter->Reset();
    adapter->setSearchAllDevices();
    if (!adapter->findFirstDevice().toBool()) {
        std::fprintf(stderr, "the bus holds no logger\n");
        return 1;
    }
    const auto logger = provider->newLoggerDevice();
    logger->attach(*adapter, adapter->getAddressAsString().toString());
    const auto state = logger->readRecordingState();
    const auto log = logger->getSampleLog(*state);
    const long long size = log->getSize().toLongLong();
    // Both ends of the log, as a reader would start and finish.
    if (size > 0) {
        log->getAt(0);
        log->getAt(size - 1);
    }
    printMemory(size);
    adapter->endExclusive();
    adapter->freePort();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    try {
        if (argc == 3 && std::strcmp(argv[1], "shown") == 0)
            return shown(argc, argv, std::stoll(argv[2]));
        if (argc == 3 && std::strcmp(argv[1], "devicesim") == 0)
            return deviceSim(argc, argv, argv[2]);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: %s shown SAMPLES | devicesim BUS_FILE\n", argv[0]);
    return 2;
}
