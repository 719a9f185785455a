#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstring>
#include <memory>

class QIODevice;

namespace orvandel::exporting {

// Collects bytes and hands them to a device in chunks of a fixed size, so a
// long log is written with a few hundred writes and never held whole.
// After the first failed write it drops everything; failed() tells.
class ChunkedOutput final
{
public:
    static constexpr qsizetype chunkBytes = 64 * 1024;
    // The most a caller may write at once through space().
    static constexpr qsizetype maxPiece = 4096;

    explicit ChunkedOutput(QIODevice &device);

    // Room for at least `bytes` (no more than maxPiece) at the returned
    // address; done() then says where the written bytes end.
    char *space(qsizetype bytes)
    {
        if (m_used + bytes > chunkBytes + maxPiece)
            flush();
        return m_buffer.get() + m_used;
    }
    void done(const char *end)
    {
        m_used = end - m_buffer.get();
        if (m_used >= chunkBytes)
            flush();
    }

    void append(QByteArrayView bytes);
    void append(const QString &text) { append(QByteArrayView(text.toUtf8())); }

    // Hands over what is collected; false once any write has failed.
    bool flush();
    bool failed() const { return m_failed; }

private:
    QIODevice &m_device;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_used = 0;
    bool m_failed = false;
};

} // namespace orvandel::exporting
