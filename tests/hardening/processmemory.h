#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtGlobal>

namespace orvandel::hardening {

// This process's memory as the kernel counts it (/proc/self/status).
class ProcessMemory final
{
public:
    // Resident set size, KiB.
    static qint64 residentKiB() { return field("VmRSS:"); }
    // The largest address space the process has had, KiB: it grows with
    // every allocation, touched or not.
    static qint64 peakVirtualKiB() { return field("VmPeak:"); }

private:
    static qint64 field(const char *name)
    {
        // Read whole: files under /proc tell no size, so QFile sees their end at once.
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray prefix(name);
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith(prefix))
                return line.mid(prefix.size()).simplified().split(' ').value(0).toLongLong();
        }
        return -1;
    }
};

} // namespace orvandel::hardening
