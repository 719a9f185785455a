/*
 * Cuts byte runs into pieces that fit the buffer and empties it into the device, repeating the
 * write when only part is taken.
 */
#include "chunkedoutput.h"

#include <QIODevice>

namespace orvandel::exporting {

// The extra maxPiece gives a piece starting just below chunkBytes room to end.
ChunkedOutput::ChunkedOutput(QIODevice &device)
    : m_device(device), m_buffer(new char[size_t(chunkBytes + maxPiece)])
{
}

void ChunkedOutput::append(QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const qsizetype piece = qMin(left, maxPiece);
        char *out = space(piece);
        std::memcpy(out, data, size_t(piece));
        done(out + piece);
        data += piece;
        left -= piece;
    }
}

bool ChunkedOutput::flush()
{
    const char *data = m_buffer.get();
    qint64 left = m_used;
    while (!m_failed && left > 0) {
        const qint64 written = m_device.write(data, left);
        if (written <= 0)
            m_failed = true;
        data += written;
        left -= written;
    }
    // Reset after a failure too, so space() still has room.
    m_used = 0;
    return !m_failed;
}

} // namespace orvandel::exporting
