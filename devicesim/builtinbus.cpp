#include "builtinbus.h"

#include "deviceaddress.h"

namespace orvandel::devicesim {

namespace {

constexpr qint64 msPerMinute = 60 * 1000;
constexpr qint64 msPerDay = 24 * 60 * msPerMinute;

} // namespace

BusDescription BuiltInBus::describe(const QDateTime &now)
{
    // Started on a whole minute three and a bit days ago, as a logger set up
    // by hand would be.
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 startMs = (nowMs / msPerMinute) * msPerMinute - 3 * msPerDay - 7 * 60 * msPerMinute;
    const qint64 firstSampleMs = startMs + firstSampleOffsetMillis;
    const qint64 intervalMs = intervalMinutes * msPerMinute;
    const qint64 size = (nowMs - firstSampleMs) / intervalMs + 1;

    // Raw units of 1/16 degree: about 4 degrees, half a degree warmer in the
    // afternoon, and a door open once every 16 hours or so, warming the inside
    // by 3 degrees that fade over the next hour.
    const qint64 samplesPerDay = msPerDay / intervalMs;
    const qint64 minuteOfDay = (firstSampleMs % msPerDay) / msPerMinute;
    SampleSource::Wave wave;
    wave.mean = 4.0 * 16;
    wave.amplitude = 0.5 * 16;
    wave.periodSamples = samplesPerDay;
    // Peak at 15:00 UTC: sin is largest a quarter period in.
    wave.phaseSamples = ((minuteOfDay - 15 * 60 + 6 * 60) / intervalMinutes % samplesPerDay + samplesPerDay)
                      % samplesPerDay;
    wave.excursion = {/*everySamples*/ 97, /*atSample*/ 41, /*lengthSamples*/ 6, /*rise*/ 3.0 * 16};
    wave.noise = 1;
    wave.seed = quint64(startMs);

    auto recording = std::make_shared<RecordingDescription>();
    recording->startMillis = QString::number(startMs);
    recording->firstSampleOffsetMillis = QString::number(firstSampleOffsetMillis);
    recording->intervalMinutes = intervalMinutes;
    recording->samples = SampleSource::generated(size, wave);
    recording->celsius = CelsiusRule{1.0 / 16, 0};

    BusDescription bus;
    bus.devices.push_back({DeviceAddress::make(loggerFamily, 0x0000123A4521ULL), loggerFamily,
                           std::move(recording)});
    return bus;
}

} // namespace orvandel::devicesim
