/*
 * Asks the stop function before each write, then either fails the write or hands it to the target,
 * whose result and error text it passes back.
 */
#include "stoppableoutput.h"

namespace orvandel::cli {

StoppableOutput::StoppableOutput(QIODevice &target, std::function<bool()> stopped)
    : m_target(target), m_stopped(std::move(stopped))
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 StoppableOutput::readData(char *, qint64)
{
    // Write-only: reading reports an error.
    return -1;
}

qint64 StoppableOutput::writeData(const char *data, qint64 size)
{
    if (m_stopped()) {
        setErrorString(tr("Interrupted"));
        return -1;
    }
    const qint64 written = m_target.write(data, size);
    if (written < 0)
        setErrorString(m_target.errorString());
    return written;
}

} // namespace orvandel::cli
