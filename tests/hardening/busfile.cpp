/*
 * Writes bus descriptions to a file in a temporary folder and points DEVICESIM_BUS at it, ending
 * the program if the file cannot be written.
 */
#include "busfile.h"

#include <QFile>

namespace orvandel::hardening {

namespace {

const char busVariable[] = "DEVICESIM_BUS";

} // namespace

// The initialisers build on one another: the path needs m_dir and the variable needs m_path, so
// the members must stay declared in that order.
BusFile::BusFile(const QByteArray &json)
    : m_path(m_dir.filePath(QStringLiteral("bus.json"))),
      m_variable(busVariable, QFile::encodeName(m_path))
{
    rewrite(json);
}

void BusFile::rewrite(const QByteArray &json) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(json) != json.size())
        qFatal("cannot write the bus description %s", qPrintable(m_path));
}

QByteArray BusFile::threeSamples(const QString &injections)
{
    // A raw value becomes raw * 0.5 - 40: 123 gives 21.5, 74 gives -3 and 81 gives 0.5. The first
    // sample comes 300000 ms, five minutes, after the start.
    return QStringLiteral(R"({
    "devices": [{
        "family": 33,
        "address": "5E000000123A4521",
        "recording": {
            "startMillis": "1700049600000",
            "firstSampleOffsetMillis": "300000",
            "intervalMinutes": 10,
            "samples": [123, 74, 81],
            "celsius": {"scale": 0.5, "offset": -40}
        }
    }],
    "injections": [%1]
})")
        .arg(injections)
        .toUtf8();
}

} // namespace orvandel::hardening
