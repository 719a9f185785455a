/*
 * Runs one write on a worker thread and reports its end through finished(). run() keeps the result
 * in a local and hands it over under the job's lock, where outcome() reads it; the job's event
 * then becomes the signal.
 */
#include "backgroundwrite.h"

#include <exception>
#include <utility>

namespace orvandel::app {

BackgroundWrite::BackgroundWrite(Write write, QObject *parent)
    : QObject(parent), m_write(std::move(write)), m_job(*this)
{
    m_job.start([this] { run(); });
}

BackgroundWrite::~BackgroundWrite()
{
    // Without this request, destroying m_job would wait for the whole write.
    m_control.requestCancel();
}

void BackgroundWrite::run()
{
    Outcome result;
    try {
        result.error = m_write(m_control);
        // Skipped when m_write throws, so a failure is not reported as cancelled.
        result.cancelled = m_control.stoppedByCancel();
    } catch (const std::exception &error) {
        result.error = QString::fromLocal8Bit(error.what());
    }
    m_job.handOver([&] {
        m_outcome = std::move(result);
        return true;
    });
}

const exporting::WriteControl &BackgroundWrite::control() const
{
    return m_control;
}

void BackgroundWrite::cancel()
{
    m_control.requestCancel();
}

BackgroundWrite::Outcome BackgroundWrite::outcome() const
{
    const auto lock = m_job.lock();
    return m_outcome;
}

bool BackgroundWrite::event(QEvent *event)
{
    if (BackgroundJob::isFinished(event)) {
        emit finished();
        return true;
    }
    return QObject::event(event);
}

} // namespace orvandel::app
