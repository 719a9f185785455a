#pragma once

#include "download/runcontrol.h"

#include <QLocale>
#include <QString>

#include <deque>
#include <utility>

namespace orvandel::cli {

// How fast samples are read, over the last few seconds, so the rate and the
// time left follow a bus that slows down or speeds up.
class ReadingRate final
{
public:
    static constexpr qint64 windowMs = 3000;

    // `elapsedMs`: since the run began, never decreasing.
    void record(qint64 elapsedMs, qint64 samplesRead);
    // Samples per second; 0 until two readings a moment apart are known.
    double samplesPerSecond() const;

private:
    std::deque<std::pair<qint64, qint64>> m_readings;
};

// The progress line's text: what the run is doing and, while it reads
// samples, how many of how many, per second, and the time left.
QString progressText(const download::RunProgress &progress, double samplesPerSecond,
                     const QLocale &locale = QLocale());

// A duration for the progress line: "45 s", "3 min 05 s", "2 h 07 min".
QString durationText(qint64 seconds);

} // namespace orvandel::cli
