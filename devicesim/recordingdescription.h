#pragma once

#include "samplesource.h"

#include <QString>

namespace orvandel::devicesim {

// How a logger turns a raw sample into degrees Celsius.
struct CelsiusRule final
{
    double scale = 0.0625;
    double offset = 0;

    double celsius(qint32 raw) const { return double(raw) * scale + offset; }
};

// What a logger of family 33 recorded, as its recording queries answer it.
struct RecordingDescription final
{
    // Both handed over as text, exactly as given: decimal milliseconds.
    QString startMillis;
    QString firstSampleOffsetMillis;
    qint32 intervalMinutes = 10;
    SampleSource samples;
    CelsiusRule celsius;
};

} // namespace orvandel::devicesim
