#pragma once

#include "stats/sumpyramid.h"

#include <QtGlobal>

#include <array>
#include <bit>
#include <limits>

namespace orvandel::stats {

// The Arrhenius factors of the temperatures met last, by their bits: a device
// reads in steps (0.1 °C, 1/16 °C), so a log holds a few hundred different
// values and the exponential, which is most of a pass's cost, is worked out
// about once for each. Each factor is arrheniusFactor()'s own, to the bit.
class FactorCache final
{
public:
    // All bits set is a NaN, whose factor is NaN as the entry says.
    FactorCache() { m_entries.fill({~quint64(0), std::numeric_limits<double>::quiet_NaN()}); }

    double factor(double celsius)
    {
        const auto bits = std::bit_cast<quint64>(celsius);
        Entry &entry = m_entries[size_t((bits * 0x9E3779B97F4A7C15ull) >> (64 - kBits))];
        if (entry.bits != bits)
            entry = {bits, arrheniusFactor(celsius)};
        return entry.factor;
    }

private:
    static constexpr int kBits = 10;
    struct Entry
    {
        quint64 bits;
        double factor;
    };
    std::array<Entry, size_t(1) << kBits> m_entries;
};

} // namespace orvandel::stats
