#pragma once

#include "log/temperaturelog.h"

#include <QtGlobal>

#include <vector>

namespace orvandel::stats {

// Sums over a run of samples: of the temperatures less an offset (the log's
// first sample, so the squares stay small and the variance keeps its digits),
// of their squares, and of e^(−ΔH/RT), the Arrhenius factor mean kinetic
// temperature averages.
struct SpanSums final
{
    qsizetype count = 0;
    double shifted = 0;
    double shiftedSquares = 0;
    double arrhenius = 0;
};

// ΔH/R for mean kinetic temperature: 83.14472 kJ/mol over 8.314472 J/(mol·K).
inline constexpr double kActivationKelvin = 10000.0;
inline constexpr double kZeroCelsiusKelvin = 273.15;

double arrheniusFactor(double celsius);

// The sums above per block of samples and per pair of blocks upwards, as the
// chart's min/max pyramid keeps its extremes, so any span's sums cost about
// log n. Pairwise sums also keep the rounding error far below a running sum's.
// The log must outlive the pyramid and stay unchanged while it is used.
class SumPyramid final
{
public:
    static constexpr qsizetype blockSize = 64;

    SumPyramid() = default;
    explicit SumPyramid(const log::TemperatureLog &log);

    double offset() const { return m_offset; }
    SpanSums sums(qsizetype first, qsizetype last) const;
    qsizetype bytesUsed() const;

private:
    struct Level final
    {
        std::vector<SpanSums> nodes;
    };
    void addSample(SpanSums &sums, qsizetype index) const;
    // Blocks [fromBlock, toBlock) of the bottom level, into `nodes`.
    void sumBlocksOf(SpanSums *nodes, qsizetype fromBlock, qsizetype toBlock) const;

    const log::TemperatureLog *m_log = nullptr;
    double m_offset = 0;
    std::vector<Level> m_levels;
};

} // namespace orvandel::stats
