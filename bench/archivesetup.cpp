/*
 * Builds a sawtooth temperature log in memory and hands out one temporary folder shared by every
 * caller.
 */
#include "archivesetup.h"

#include <QDir>

namespace orvandel::bench {

log::TemperatureLog archiveBenchLog(qint64 samples, qint64 first)
{
    std::vector<double> celsius;
    celsius.reserve(size_t(samples));
    for (qint64 i = 0; i < samples; ++i)
        celsius.push_back(double(qint32(i % 512) - 128) * 0.0625);
    return log::TemperatureLog(first, 60, std::move(celsius), QStringLiteral("6A00000012345621"));
}

QTemporaryDir &scratchFolder()
{
    // Created on the first call, so the working directory at that moment decides its place.
    static QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/orvandel-bench-XXXXXX"));
    return folder;
}

} // namespace orvandel::bench
