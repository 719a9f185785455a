#pragma once

#include "log/temperaturelog.h"

#include <QtGlobal>

#include <vector>

namespace orvandel::chart {

// Minimum, maximum and sum of the temperatures over a run of samples.
struct SpanExtent final
{
    double min = 0;
    double max = 0;
    double sum = 0;
    qsizetype count = 0;
};

// One pixel column of a curve: the samples [first, last) under it and the
// lowest and highest of their temperatures.
struct EnvelopeColumn final
{
    qsizetype first = 0;
    qsizetype last = 0;
    double min = 0;
    double max = 0;
};

// What a span of samples holds, for a summary: where its lowest and highest
// temperatures lie (the first sample with each) and their mean.
struct SpanSummary final
{
    qsizetype count = 0;
    qsizetype minIndex = -1;
    qsizetype maxIndex = -1;
    double min = 0;
    double max = 0;
    double mean = 0;
};

// The minimum, maximum and sum of a log's temperatures over blocks of
// `blockSize` samples, then over pairs of blocks, and so on up to one block,
// so that any span's extent costs about log n and a curve of w columns about
// w × log n, whatever the log's length. It keeps 24 bytes per block of 64 and
// about as much again for the levels above: under 0.75 bytes a sample.
// The log must outlive the pyramid and stay unchanged while it is used.
class MinMaxPyramid final
{
public:
    static constexpr qsizetype blockSize = 64;

    MinMaxPyramid() = default;
    explicit MinMaxPyramid(const log::TemperatureLog &log);

    qsizetype size() const { return m_log ? m_log->size() : 0; }
    const log::TemperatureLog *log() const { return m_log; }

    // Bytes held beyond the log itself.
    qsizetype bytesUsed() const;

    // The extent of samples [first, last), clamped to the log; a count of 0
    // when nothing is left.
    SpanExtent extent(qsizetype first, qsizetype last) const;

    // Samples [first, last) cut into `columns` runs of about equal length,
    // each with its extent; empty runs are left out, so fewer samples than
    // columns give one column per sample. A run of many blocks may be up to
    // an eighth longer or shorter than the others, so it ends on a block edge.
    std::vector<EnvelopeColumn> envelope(qsizetype first, qsizetype last, int columns) const;

    SpanSummary summary(qsizetype first, qsizetype last) const;

private:
    struct Level final
    {
        std::vector<double> min;
        std::vector<double> max;
        std::vector<double> sum;
    };

    // The first index in [first, last) whose temperature equals `value`,
    // which the span is known to hold.
    qsizetype firstIndexOf(qsizetype first, qsizetype last, double value, bool lowest) const;
    qsizetype firstIndexInNode(int level, qsizetype node, qsizetype first, qsizetype last,
                               double value, bool lowest) const;
    qsizetype nodeFirst(int level, qsizetype node) const { return (node * blockSize) << level; }

    const log::TemperatureLog *m_log = nullptr;
    std::vector<Level> m_levels;
};

} // namespace orvandel::chart
