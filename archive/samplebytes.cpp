/*
 * Byte order is settled at compile time: a little-endian machine copies or borrows the samples'
 * memory whole, any other swaps each double's bytes through a quint64.
 */
#include "samplebytes.h"

#include <QtEndian>

#include <cstring>

namespace orvandel::archive {

QByteArray sampleBytes(const std::vector<double> &samples)
{
    // Left unfilled since every byte is written below; three samples take 24.
    QByteArray bytes(qsizetype(samples.size() * sizeof(double)), Qt::Uninitialized);
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes.
        if (!samples.empty())
            std::memcpy(bytes.data(), samples.data(), size_t(bytes.size()));
    } else {
        char *out = bytes.data();
        for (const double sample : samples) {
            quint64 bits;
            std::memcpy(&bits, &sample, sizeof bits);
            qToLittleEndian(bits, out);
            out += sizeof bits;
        }
    }
    return bytes;
}

QByteArray sampleBytesView(const std::vector<double> &samples)
{
    // An empty view would be a null array, which SQL takes for NULL.
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        if (!samples.empty())
            return QByteArray::fromRawData(reinterpret_cast<const char *>(samples.data()),
                                           qsizetype(samples.size() * sizeof(double)));
    }
    // Empty samples, and all on a big-endian machine, get an array owning its bytes.
    return sampleBytes(samples);
}

void samplesFromLittleEndian(std::vector<double> &samples)
{
    if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN) {
        for (double &sample : samples) {
            quint64 bits;
            // Swapped as an integer, so no floating-point operation touches half-converted bits.
            std::memcpy(&bits, &sample, sizeof bits);
            bits = qFromLittleEndian(bits);
            std::memcpy(&sample, &bits, sizeof bits);
        }
    }
}

} // namespace orvandel::archive
