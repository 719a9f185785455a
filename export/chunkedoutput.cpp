#include "chunkedoutput.h"

#include <QIODevice>

namespace orvandel::exporting {

ChunkedOutput::ChunkedOutput(QIODevice &device) : m_device(device)
{
    // A line never exceeds a few hundred bytes, so one reservation serves.
    m_buffer.reserve(chunkBytes + 1024);
}

bool ChunkedOutput::flush()
{
    if (!m_failed && !m_buffer.isEmpty()) {
        const char *data = m_buffer.constData();
        qint64 left = m_buffer.size();
        while (left > 0) {
            const qint64 written = m_device.write(data, left);
            if (written <= 0) {
                m_failed = true;
                break;
            }
            data += written;
            left -= written;
        }
    }
    m_buffer.resize(0);
    return !m_failed;
}

} // namespace orvandel::exporting
