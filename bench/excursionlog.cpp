/*
 * Fills a base series from a fixed-seed generator, then overwrites the start of 100,000 equal
 * strides with one excursion each, so a given size yields the same log in every run.
 */
#include "excursionlog.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace orvandel::bench {

const log::TemperatureLog &excursionLog(qint64 samples)
{
    static std::map<qint64, std::unique_ptr<log::TemperatureLog>> logs;
    std::unique_ptr<log::TemperatureLog> &log = logs[samples];
    if (!log) {
        std::vector<double> celsius(static_cast<size_t>(samples));
        quint32 noise = 54321;
        const auto next = [&] {
            noise = noise * 1664525u + 1013904223u;
            // The low bits of this kind of generator repeat after short periods, so they are
            // dropped.
            return noise >> 8;
        };
        for (double &value : celsius)
            value = 4.0 + double(next() % 41) / 16.0;
        const qint64 stride = samples / 100'000;
        for (qint64 k = 0; k < 100'000; ++k) {
            // Needs at least 200,000 samples. The cap of stride - 1 keeps a normal sample between
            // neighbours: 1,048,576 samples give stride 10, lengths 1 to 9.
            const qint64 length = 1 + qint64(next() % std::min<qint64>(100, stride - 1));
            const bool above = k % 2 == 0;
            for (qint64 i = k * stride; i < k * stride + length; ++i)
                celsius[size_t(i)] = above ? 9.0 + double(next() % 64) / 16.0
                                           : 1.5 - double(next() % 64) / 16.0;
        }
        log = std::make_unique<log::TemperatureLog>(1'767'225'600, 60, std::move(celsius));
    }
    return *log;
}

} // namespace orvandel::bench
