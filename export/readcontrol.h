#pragma once

#include <QtGlobal>

#include <atomic>

namespace orvandel::exporting {

// Shared by one read of a file and whoever watches it from another thread:
// the reader publishes how far it has got and looks for a cancel request
// every few thousand lines. Lock-free; a watcher reads it as often as it likes.
class ReadControl final
{
public:
    // Watcher's side.
    void requestCancel() noexcept { m_cancel.store(true, std::memory_order_relaxed); }
    bool isCancelRequested() const noexcept { return m_cancel.load(std::memory_order_relaxed); }
    // How far the read has got, in bytes: of a file, those loaded and those
    // parsed, of twice its size; of contents already in memory, those parsed.
    qint64 done() const noexcept { return m_done.load(std::memory_order_relaxed); }
    qint64 total() const noexcept { return m_total.load(std::memory_order_relaxed); }

    // Reader's side.
    void setTotal(qint64 total) noexcept { m_total.store(total, std::memory_order_relaxed); }
    void setDone(qint64 done) noexcept { m_done.store(done, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancel{false};
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
};

} // namespace orvandel::exporting
