#pragma once

#include <QtGlobal>

#include <atomic>

namespace orvandel::exporting {

// Shared by one write of a log and whoever watches it from another thread:
// the writer publishes how many rows it has written and looks for a cancel
// request between pieces of a few thousand rows. Lock-free; a watcher reads
// it as often as it likes.
class WriteControl final
{
public:
    // Watcher's side.
    void requestCancel() noexcept { m_cancel.store(true, std::memory_order_relaxed); }
    // A source of cancel requests that cannot call requestCancel(), such as
    // a flag a signal handler sets: asked wherever the writer looks for one.
    void setCancelPoll(bool (*requested)()) noexcept { m_poll.store(requested, std::memory_order_relaxed); }
    bool isCancelRequested() const noexcept
    {
        if (m_cancel.load(std::memory_order_relaxed))
            return true;
        const auto poll = m_poll.load(std::memory_order_relaxed);
        return poll && poll();
    }
    qint64 rowsWritten() const noexcept { return m_rowsWritten.load(std::memory_order_relaxed); }
    qint64 rowCount() const noexcept { return m_rowCount.load(std::memory_order_relaxed); }
    // Whether the writer stopped for a cancel request, leaving its output unfinished.
    bool stoppedByCancel() const noexcept { return m_stopped.load(std::memory_order_relaxed); }

    // Writer's side.
    void setRowCount(qint64 rows) noexcept { m_rowCount.store(rows, std::memory_order_relaxed); }
    void setRowsWritten(qint64 rows) noexcept { m_rowsWritten.store(rows, std::memory_order_relaxed); }
    void stopForCancel() noexcept { m_stopped.store(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancel{false};
    std::atomic<bool (*)()> m_poll{nullptr};
    std::atomic<bool> m_stopped{false};
    std::atomic<qint64> m_rowsWritten{0};
    std::atomic<qint64> m_rowCount{0};
};

} // namespace orvandel::exporting
