/*
 * Computes the raw sample at an index from a stored list, a linear ramp, or a wave with decaying
 * excursions and noise. The factories set size and rule together, and at branches on the type the
 * variant holds. No state advances between reads, and generated values are clamped to 32 bits.
 */
#include "samplesource.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvandel::devicesim {

namespace {

// A stateless mix of seed and index, so any sample can be computed on its own
// and reads in any order agree.
quint64 mix(quint64 seed, quint64 index)
{
    // Adding 1 keeps seed 0 at index 0 from staying zero through every later step.
    quint64 z = seed + (index + 1) * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

qint64 floorMod(qint64 value, qint64 modulus)
{
    // The remainder takes the sign of the value: -3 modulo 10 gives -3, which becomes 7. The
    // modulus must be positive.
    const qint64 r = value % modulus;
    return r < 0 ? r + modulus : r;
}

qint32 saturated(double value)
{
    constexpr double low = std::numeric_limits<qint32>::min();
    constexpr double high = std::numeric_limits<qint32>::max();
    return qint32(std::clamp(value, low, high));
}

qint32 waveAt(const SampleSource::Wave &wave, qint64 index)
{
    double value = wave.mean;
    if (wave.amplitude != 0 && wave.periodSamples > 0) {
        // Wrapping first allows a negative phase and keeps the angle within one turn.
        const qint64 position = floorMod(index + wave.phaseSamples, wave.periodSamples);
        value += wave.amplitude
               * std::sin(2 * std::numbers::pi * double(position) / double(wave.periodSamples));
    }
    const SampleSource::Excursion &excursion = wave.excursion;
    if (excursion.everySamples > 0 && excursion.lengthSamples > 0 && index >= excursion.atSample) {
        // Each excursion starts at full rise and falls linearly. With start 5, length 4, period 10
        // and rise 8, samples 5 to 8 add 8, 6, 4, 2, and sample 15 starts again.
        const qint64 since = (index - excursion.atSample) % excursion.everySamples;
        if (since < excursion.lengthSamples) {
            value += excursion.rise * double(excursion.lengthSamples - since)
                   / double(excursion.lengthSamples);
        }
    }
    double noise = 0;
    if (wave.noise > 0) {
        const quint64 span = 2 * quint64(wave.noise) + 1;
        // Noise 2 gives a span of 5, so remainders 0 to 4 become -2 to 2.
        noise = double(qint64(mix(wave.seed, quint64(index)) % span) - wave.noise);
    }
    return saturated(std::round(value) + noise);
}

} // namespace

SampleSource SampleSource::listed(std::vector<qint32> raw)
{
    SampleSource source;
    // The size must be taken before the vector is moved from.
    source.m_size = qint64(raw.size());
    source.m_rule = std::move(raw);
    return source;
}

SampleSource SampleSource::generated(qint64 size, Ramp ramp)
{
    SampleSource source;
    source.m_size = size;
    source.m_rule = ramp;
    return source;
}

SampleSource SampleSource::generated(qint64 size, Wave wave)
{
    SampleSource source;
    source.m_size = size;
    source.m_rule = wave;
    return source;
}

qint32 SampleSource::at(qint64 index) const
{
    // A list uses the index directly as its position, so it must lie from 0 to size - 1.
    if (const auto *raw = std::get_if<std::vector<qint32>>(&m_rule))
        return (*raw)[size_t(index)];
    if (const auto *ramp = std::get_if<Ramp>(&m_rule)) {
        // Sizes and steps are both within 32 bits, so the product cannot overflow.
        const qint64 value = qint64(ramp->start) + qint64(ramp->step) * index;
        return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(),
                                         std::numeric_limits<qint32>::max()));
    }
    return waveAt(std::get<Wave>(m_rule), index);
}

double SampleSource::peakMagnitude(const Wave &wave)
{
    // An upper bound before clamping, with 1 added to cover rounding: mean 100, amplitude 50, rise
    // 20 and noise 2 give 173.
    return std::abs(wave.mean) + std::abs(wave.amplitude) + std::abs(wave.excursion.rise)
         + double(wave.noise) + 1;
}

} // namespace orvandel::devicesim
