/*
 * Queues acts for the audit trail and writes them one after another on a worker thread. record()
 * adds a job under the mutex and wakes work(), which runs recordOne() unlocked and stores the
 * resulting error text. A posted event then brings event() onto the owner's thread, where the
 * stored outcomes are emitted.
 */
#include "backgroundrecorder.h"

#include "archive.h"

#include <QCoreApplication>
#include <QEvent>

namespace orvandel::archive {

namespace {

QEvent::Type recordedEventType()
{
    static const int registered = QEvent::registerEventType();
    return QEvent::Type(registered);
}

} // namespace

struct BackgroundRecorder::Job
{
    Make make;
    qint64 entryId = 0;
    // Made on the asking thread and only posted by the worker, under the
    // mutex, as the keeper's are.
    std::unique_ptr<QEvent> done;
};

BackgroundRecorder::BackgroundRecorder(QString location, QObject *parent)
    : QObject(parent), m_location(std::move(location))
{
    m_worker = std::thread([this] { work(); });
}

BackgroundRecorder::~BackgroundRecorder()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void BackgroundRecorder::record(Make make, qint64 entryId)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(Job{std::move(make), entryId, std::make_unique<QEvent>(recordedEventType())});
    }
    m_wake.notify_all();
}

void BackgroundRecorder::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        // An empty queue gets past the wait only when stopping, so jobs still queued at
        // destruction are recorded before the worker ends.
        if (m_jobs.empty())
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        QString error = recordOne(job);
        lock.lock();
        m_outcomes.push_back(std::move(error));
        if (!m_stopping)
            QCoreApplication::postEvent(this, job.done.release());
    }
}

QString BackgroundRecorder::recordOne(const Job &job) const
{
    const EventDetails event = job.make();
    if (!event.error.isEmpty())
        return event.error;
    // Never copied into a new format here: the keeper does that.
    Archive archive(m_location, Downloader::current(), Archive::Upgrade::Never);
    if (!archive.isOpen())
        return archive.error();
    return archive.record(event.kind, job.entryId, event.details);
}

bool BackgroundRecorder::event(QEvent *event)
{
    if (event->type() != recordedEventType())
        return QObject::event(event);
    std::deque<QString> outcomes;
    {
        std::lock_guard lock(m_mutex);
        // Takes everything gathered so far: if three records finish before the first event is
        // delivered, that event emits three outcomes and the next two find none. Emitting happens
        // after the lock is released, since a slot may call record(), which takes the same mutex.
        outcomes.swap(m_outcomes);
    }
    for (const QString &error : outcomes)
        emit recorded(error);
    return true;
}

} // namespace orvandel::archive
