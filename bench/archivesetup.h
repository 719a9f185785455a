#pragma once

#include "log/temperaturelog.h"

#include <QTemporaryDir>
#include <QtGlobal>

namespace orvandel::bench {

// What the archive's benchmarks save: `samples` samples a minute apart from
// `first`, cycling through 512 values, of one logger.
log::TemperatureLog archiveBenchLog(qint64 samples, qint64 first = 1767225600);

// Where they save, under the folder the benchmark runs in, so that every
// case meets one file system; removed as the program ends.
QTemporaryDir &scratchFolder();

} // namespace orvandel::bench
