#include "samplebytes.h"

#include <QtEndian>

#include <cstring>

namespace orvandel::archive {

QByteArray sampleBytes(const std::vector<double> &samples)
{
    QByteArray bytes(qsizetype(samples.size() * sizeof(double)), Qt::Uninitialized);
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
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

std::optional<std::vector<double>> samplesFromBytes(const QByteArray &bytes)
{
    if (bytes.size() % qsizetype(sizeof(double)) != 0)
        return std::nullopt;
    std::vector<double> samples(size_t(bytes.size()) / sizeof(double));
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        if (!samples.empty())
            std::memcpy(samples.data(), bytes.constData(), size_t(bytes.size()));
    } else {
        const char *in = bytes.constData();
        for (double &sample : samples) {
            const quint64 bits = qFromLittleEndian<quint64>(in);
            std::memcpy(&sample, &bits, sizeof bits);
            in += sizeof bits;
        }
    }
    return samples;
}

} // namespace orvandel::archive
