/*
 * Plays a bus with one logger on it, from constants and arithmetic alone. BenchProvider makes a
 * new adapter or logger per call; the logger copies the sample count when it is made and passes it
 * to each log it returns. Both the log and the logger's conversion go through BenchProvider's
 * static functions, so expected values can be computed without a device.
 */
#include "benchprovider.h"

#include "platform/deviceaccesserror.h"

#include <QString>
#include <QVariant>

namespace orvandel::bench {

namespace {

using platform::BusAdapter;
using platform::RecordingState;

class BenchAdapter final : public BusAdapter
{
public:
    void targetFamily(qint16) override { }
    void beginExclusive(bool) override { }
    void Reset() override { }
    void setSearchAllDevices() override { }
    QVariant findFirstDevice() override { return true; }
    QVariant getAddressAsString() override { return QStringLiteral("5A0000000000BE21"); }
    void endExclusive() override { }
    void freePort() override { }
};

// Holds nothing, because the logger's answers ignore the state they are given.
class BenchRecordingState final : public RecordingState
{
};

class BenchSampleLog final : public platform::SampleLog
{
public:
    explicit BenchSampleLog(qint64 size) : m_size(size) { }

    QVariant getSize() override { return m_size; }
    QVariant getAt(qint64 index) override
    {
        // Checked as a device would, so a reader going past the end is caught.
        if (index < 0 || index >= m_size)
            throw platform::DeviceAccessError(QStringLiteral("getAt: no sample at that index"));
        return BenchProvider::rawAt(index);
    }

private:
    qint64 m_size;
};

class BenchLogger final : public platform::LoggerDevice
{
public:
    explicit BenchLogger(qint64 sampleCount) : m_sampleCount(sampleCount) { }

    void attach(BusAdapter &, const QString &) override { }
    std::unique_ptr<RecordingState> readRecordingState() override
    {
        return std::make_unique<BenchRecordingState>();
    }
    // 2023-11-15 12:00 UTC; the first sample two minutes later.
    QVariant getRecordingStartMillis(const RecordingState &) override
    {
        return QStringLiteral("1700049600000");
    }
    // Counted from the recording start: 1700049600000 + 120000 puts sample 0 at 1700049720000 ms,
    // and sample i another i * 60000 ms later.
    QVariant getFirstSampleOffsetMillis(const RecordingState &) override { return 120000; }
    QVariant getSampleIntervalMinutes(const RecordingState &) override { return 1; }
    std::unique_ptr<platform::SampleLog> getSampleLog(const RecordingState &) override
    {
        return std::make_unique<BenchSampleLog>(m_sampleCount);
    }
    QVariant rawToCelsius(qint32 raw) override { return BenchProvider::celsiusOf(raw); }

private:
    qint64 m_sampleCount;
};

} // namespace

BenchProvider::BenchProvider(qint64 sampleCount) : m_sampleCount(sampleCount) { }

std::unique_ptr<BusAdapter> BenchProvider::openAdapter()
{
    return std::make_unique<BenchAdapter>();
}

std::unique_ptr<platform::LoggerDevice> BenchProvider::newLoggerDevice()
{
    return std::make_unique<BenchLogger>(m_sampleCount);
}

// Index 0 gives -128, 511 gives 383, and 512 is back at -128. The index must not be negative: %
// keeps the sign, so -1 would give -129.
qint32 BenchProvider::rawAt(qint64 index)
{
    // A saw tooth of 1/16 degree steps between -8 and 24 degrees.
    return qint32(index % 512) - 128;
}

double BenchProvider::celsiusOf(qint32 raw)
{
    // The factor is a power of two, so the product is exact: -128 gives -8.0 and 383 gives
    // 23.9375.
    return raw * 0.0625;
}

} // namespace orvandel::bench
