#include "backgroundkeeper.h"

#include "archivelocation.h"
#include "keeping.h"

#include <QCoreApplication>
#include <QEvent>

namespace orvandel::archive {

namespace {

QEvent::Type savedEventType()
{
    static const int registered = QEvent::registerEventType();
    return QEvent::Type(registered);
}

} // namespace

struct BackgroundKeeper::Job
{
    std::shared_ptr<const log::TemperatureLog> log;
    qint64 downloadedMsecs = 0;
    // Made on the keeper's thread and only posted by the worker, under the
    // mutex: nothing the worker made itself crosses but through the mutex.
    std::unique_ptr<QEvent> done;
};

BackgroundKeeper::BackgroundKeeper(QString path, QString programVersion, QObject *parent)
    : QObject(parent), m_path(std::move(path)), m_programVersion(std::move(programVersion))
{
    m_worker = std::thread([this] { work(); });
}

BackgroundKeeper::~BackgroundKeeper()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void BackgroundKeeper::keep(std::shared_ptr<const log::TemperatureLog> log,
                            qint64 downloadedMsecsSinceEpoch)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(Job{std::move(log), downloadedMsecsSinceEpoch,
                             std::make_unique<QEvent>(savedEventType())});
    }
    m_wake.notify_all();
}

bool BackgroundKeeper::isBusy() const
{
    std::lock_guard lock(m_mutex);
    return m_working || !m_jobs.empty();
}

void BackgroundKeeper::work()
{
    // Connections of its own, on this thread, kept from save to save.
    Keeping keeping(m_path, localArchivePath(), Downloader::current(), Keeping::Saves::Many);
    // An archive of an older format is brought up to date here, never on
    // the window's thread, which reads it only once that is done.
    keeping.prepare();
    // What waited for a server since the last run goes at the start, beside
    // the window; it stays waiting when the server is still away.
    keeping.sendWaiting();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty())
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_working = true;
        lock.unlock();

        Archive::Saved saved = keeping.keep(*job.log, m_programVersion, job.downloadedMsecs);
        job.log.reset();

        lock.lock();
        m_working = false;
        m_outcomes.push_back(std::move(saved));
        if (!m_stopping)
            QCoreApplication::postEvent(this, job.done.release());
        lock.unlock();
        // The entry is on the disk and the outcome on its way: the
        // archive's checkpoint holds up nobody.
        keeping.checkpoint();
        lock.lock();
    }
}

bool BackgroundKeeper::event(QEvent *event)
{
    if (event->type() != savedEventType())
        return QObject::event(event);
    std::deque<Archive::Saved> outcomes;
    {
        std::lock_guard lock(m_mutex);
        outcomes.swap(m_outcomes);
    }
    for (const Archive::Saved &saved : outcomes)
        emit this->saved(saved);
    return true;
}

} // namespace orvandel::archive
