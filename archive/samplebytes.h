#pragma once

#include <QByteArray>

#include <vector>

namespace orvandel::archive {

// The samples as the archive keeps them: each double's eight bytes,
// little-endian, so an entry reads back bit for bit on any machine.
QByteArray sampleBytes(const std::vector<double> &samples);
// The same bytes, but on a little-endian machine the samples' own memory
// rather than a copy: valid only while `samples` lives unchanged.
QByteArray sampleBytesView(const std::vector<double> &samples);
// Samples whose memory was filled with the archive's bytes, made the
// machine's doubles: nothing to do on a little-endian machine.
void samplesFromLittleEndian(std::vector<double> &samples);

} // namespace orvandel::archive
