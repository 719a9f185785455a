#pragma once

#include <QtGlobal>

#include <atomic>

namespace orvandel::download {

// What a download is doing, as a progress display names it.
enum class RunStage : int {
    Starting,
    SearchingBus,
    ReadingRecording,
    ReadingSamples,
    GivingBack,
    Finished,
};

struct RunProgress final
{
    RunStage stage = RunStage::Starting;
    qint64 samplesRead = 0;
    // Negative until the log has told its size.
    qint64 sampleCount = -1;
    // Device calls that have returned so far: a watcher that sees it stand
    // still knows the run is waiting on the device.
    quint64 answers = 0;
};

// Shared by one download and whoever watches it from another thread: the
// download publishes its progress here and looks for a cancel request between
// device calls. Lock-free; a watcher reads it as often as it likes (a timer, not
// a signal per sample), and the fields it reads together may be a moment apart.
class RunControl final
{
public:
    // Watcher's side.
    void requestCancel() noexcept { m_cancel.store(true, std::memory_order_relaxed); }
    bool isCancelRequested() const noexcept { return m_cancel.load(std::memory_order_relaxed); }
    RunProgress progress() const noexcept
    {
        return {RunStage(m_stage.load(std::memory_order_relaxed)),
                m_samplesRead.load(std::memory_order_relaxed),
                m_sampleCount.load(std::memory_order_relaxed),
                m_answers.load(std::memory_order_relaxed)};
    }

    // Download's side.
    void setStage(RunStage stage) noexcept
    {
        m_stage.store(int(stage), std::memory_order_relaxed);
    }
    void setSampleCount(qint64 count) noexcept
    {
        m_sampleCount.store(count, std::memory_order_relaxed);
    }
    void setSamplesRead(qint64 count) noexcept
    {
        m_samplesRead.store(count, std::memory_order_relaxed);
    }
    // A plain store, not a read-modify-write: the run is the one writer, and
    // this is paid twice per sample.
    void answerReceived() noexcept
    {
        m_answers.store(m_answers.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

private:
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_stage{int(RunStage::Starting)};
    std::atomic<qint64> m_samplesRead{0};
    std::atomic<qint64> m_sampleCount{-1};
    std::atomic<quint64> m_answers{0};
};

} // namespace orvandel::download
