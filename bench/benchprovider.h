#pragma once

#include "platform/deviceaccessprovider.h"

#include <QtGlobal>

#include <memory>

namespace orvandel::bench {

// A device-access component whose every operation costs next to nothing, so
// what a benchmark measures is the program's own work. The bus always holds
// one logger of family 33 whose log has `sampleCount` samples, one minute
// apart (so a long log spans daylight-saving changes). Every call is a plain
// virtual call; the log computes each raw sample from its index.
class BenchProvider final : public platform::DeviceAccessProvider
{
public:
    explicit BenchProvider(qint64 sampleCount = 0);

    // Takes effect at the next getSampleLog.
    void setSampleCount(qint64 sampleCount) { m_sampleCount = sampleCount; }
    qint64 sampleCount() const { return m_sampleCount; }

    std::unique_ptr<platform::BusAdapter> openAdapter() override;
    std::unique_ptr<platform::LoggerDevice> newLoggerDevice() override;

    // The raw sample at `index`, and what rawToCelsius makes of a raw sample:
    // for checking what a download read.
    static qint32 rawAt(qint64 index);
    static double celsiusOf(qint32 raw);

private:
    qint64 m_sampleCount = 0;
};

} // namespace orvandel::bench
