#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace orvandel::exporting {

// Collects bytes and hands them to a device in chunks of a fixed size, so a
// long log is written with a few hundred writes and never held whole.
// After the first failed write it drops everything; failed() tells.
class ChunkedOutput final
{
public:
    static constexpr qsizetype chunkBytes = 64 * 1024;

    explicit ChunkedOutput(QIODevice &device);

    void append(QByteArrayView bytes)
    {
        m_buffer.append(bytes);
        if (m_buffer.size() >= chunkBytes)
            flush();
    }
    void append(char c)
    {
        m_buffer.append(c);
        if (m_buffer.size() >= chunkBytes)
            flush();
    }
    void append(const QString &text) { append(QByteArrayView(text.toUtf8())); }

    // Hands over what is collected; false once any write has failed.
    bool flush();
    bool failed() const { return m_failed; }

private:
    QIODevice &m_device;
    QByteArray m_buffer;
    bool m_failed = false;
};

} // namespace orvandel::exporting
