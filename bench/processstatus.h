#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace orvandel::bench {

// The kB value of a line of /proc/self/status ("VmHWM", "VmRSS"); -1 where
// there is none.
inline long long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace orvandel::bench
