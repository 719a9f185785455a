#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

namespace orvandel::archive {

// The samples as the archive keeps them: each double's eight bytes,
// little-endian, so an entry reads back bit for bit on any machine.
QByteArray sampleBytes(const std::vector<double> &samples);
// The samples back; nothing when the length is not a whole number of samples.
std::optional<std::vector<double>> samplesFromBytes(const QByteArray &bytes);

} // namespace orvandel::archive
