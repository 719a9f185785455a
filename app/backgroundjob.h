#pragma once

#include <QObject>

#include <memory>
#include <mutex>
#include <thread>

class QEvent;

namespace orvandel::app {

// What the window's background work shares: a job on a thread of its own,
// whose end reaches an object on the window's thread as an event made there
// beforehand, with all it hands back crossing under one mutex, which every
// checker of threads sees. Going, it lets that object go and waits for the
// thread: the owner asks its job to stop first.
class BackgroundJob final
{
public:
    // `listener` gets the finished event; made on the window's thread.
    explicit BackgroundJob(QObject &listener);
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob &) = delete;
    BackgroundJob &operator=(const BackgroundJob &) = delete;

    // Runs `work` on the worker thread; it ends with handOver().
    template<typename Work>
    void start(Work &&work)
    {
        m_worker = std::thread(std::forward<Work>(work));
    }

    // On the worker: `store` runs under the lock, and when it says so the
    // listener, unless let go meanwhile, is told the work has finished.
    template<typename Store>
    void handOver(Store &&store)
    {
        const std::lock_guard lock(m_mutex);
        if (store() && m_listener)
            postFinished();
    }

    // For reading what was handed over, on the window's thread.
    std::unique_lock<std::mutex> lock() const { return std::unique_lock(m_mutex); }

    static bool isFinished(const QEvent *event);

private:
    void postFinished();

    mutable std::mutex m_mutex;
    // Null once the owner has let the work go.
    QObject *m_listener = nullptr;
    std::unique_ptr<QEvent> m_finishedEvent;
    std::thread m_worker;
};

} // namespace orvandel::app
