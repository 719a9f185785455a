/*
 * Makes the finished event up front, posts it at most once and joins the worker on destruction.
 */
#include "backgroundjob.h"

#include <QCoreApplication>
#include <QEvent>

namespace orvandel::app {

namespace {

QEvent::Type finishedEventType()
{
    static const int registered = QEvent::registerEventType();
    return QEvent::Type(registered);
}

} // namespace

BackgroundJob::BackgroundJob(QObject &listener)
    : m_listener(&listener), m_finishedEvent(new QEvent(finishedEventType()))
{
}

BackgroundJob::~BackgroundJob()
{
    {
        const std::lock_guard lock(m_mutex);
        // handOver() tests this pointer under the same mutex, so from here on no event is posted
        // to the listener.
        m_listener = nullptr;
    }
    if (m_worker.joinable())
        m_worker.join();
}

bool BackgroundJob::isFinished(const QEvent *event)
{
    return event->type() == finishedEventType();
}

void BackgroundJob::postFinished()
{
    // release() gives the event to Qt and leaves null, so a second hand-over posts nothing.
    if (m_finishedEvent)
        QCoreApplication::postEvent(m_listener, m_finishedEvent.release());
}

} // namespace orvandel::app
