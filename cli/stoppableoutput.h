#pragma once

#include <QIODevice>

#include <functional>

namespace orvandel::cli {

// Passes writes on to another device until `stopped` says otherwise; from
// then on every write fails. A writer going through it ends at its next
// chunk, and a file behind it is never committed, with no writer needing to
// know why.
class StoppableOutput final : public QIODevice
{
    Q_OBJECT

public:
    // Opened for writing, unbuffered: each write is looked at as it comes.
    StoppableOutput(QIODevice &target, std::function<bool()> stopped);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QIODevice &m_target;
    std::function<bool()> m_stopped;
};

} // namespace orvandel::cli
