// Bus descriptions of any content. The reader either refuses one with an
// error naming the source, or gives a bus whose devices are consistent; a
// download on that bus then ends with a result or an error, and gives the
// adapter back unless the description makes freePort itself fail.

#include "devicesim/busdescriptionreader.h"
#include "devicesim/simulatedbus.h"
#include "devicesim/simulatedprovider.h"
#include "download/download.h"
#include "log/instantrange.h"
#include "platform/deviceaccesserror.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

namespace devicesim = orvandel::devicesim;
namespace download = orvandel::download;

[[noreturn]] void fault(const char *what, const QByteArray &json)
{
    std::fprintf(stderr, "%s\n--- description:\n%s\n", what, json.constData());
    std::abort();
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

// Whether one download reads for long: a log of many samples, or a log size
// the description replaces with a large one.
bool longToRead(const devicesim::BusDescription &bus)
{
    constexpr qint64 manySamples = 20000;
    for (const devicesim::DeviceDescription &device : bus.devices) {
        if (device.recording && device.recording->samples.size() > manySamples)
            return true;
    }
    for (const devicesim::Injection &injection : bus.injections) {
        if (injection.operation == devicesim::Operation::GetSize && !injection.failure) {
            bool ok = false;
            const double size = injection.result.toDouble(&ok);
            if (!ok || !(size < double(manySamples)))
                return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString source = QStringLiteral("fuzz.json");
    devicesim::BusDescription bus;
    try {
        bus = devicesim::BusDescriptionReader::parse(json, source);
    } catch (const orvandel::platform::DeviceAccessError &error) {
        if (!error.message().contains(u"\"fuzz.json\""))
            fault("an error that does not name the description", json);
        return 0;
    }

    bool freePortFails = false;
    for (const devicesim::Injection &injection : bus.injections) {
        if (injection.operation == devicesim::Operation::FreePort)
            freePortFails = true;
        if (injection.failure && injection.result.isValid())
            fault("an injection that both fails and answers", json);
    }
    for (const devicesim::DeviceDescription &device : bus.devices) {
        if (device.address.size() != 16 || !std::all_of(device.address.begin(), device.address.end(), isHexDigit))
            fault("a device address that is not 16 hexadecimal digits", json);
        if (device.address.right(2).toUInt(nullptr, 16) != device.family)
            fault("an address whose last digits are not the family", json);
        if ((device.family == devicesim::loggerFamily) != bool(device.recording))
            fault("a recording on a device of another family, or a logger without one", json);
        if (device.recording) {
            const devicesim::SampleSource &samples = device.recording->samples;
            if (samples.size() < 0 || samples.size() > devicesim::SampleSource::maximumSize)
                fault("a log size beyond what a log holds", json);
            if (samples.size() > 0) {
                samples.at(0);
                samples.at(samples.size() - 1);
                samples.at(samples.size() / 2);
            }
        }
    }

    if (longToRead(bus))
        return 0;
    // A delay changes only how long a call takes, and a described one may last a day.
    bus.delays.clear();
    const auto simulated = std::make_shared<devicesim::SimulatedBus>(std::move(bus));
    devicesim::SimulatedProvider provider(simulated);
    const download::DownloadResult result = download::download(provider, [](const QString &) {});
    // A logger with no samples gives an empty log, its first instant one a
    // table could show like any other.
    if (result.log && result.log->isEmpty()
        && !orvandel::log::isShowableInstant(result.log->firstSampleSecsSinceEpoch()))
        fault("an empty log with an instant beyond those shown", json);
    if (result.noDevice && result.log)
        fault("both no device and a log", json);
    if (!freePortFails && !simulated->adapterReleased())
        fault("the adapter was not given back", json);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return 0;
}
