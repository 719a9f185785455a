/*
 * Renders rows of a log into one string on a worker and keeps it under the job's lock until the
 * window's thread takes it.
 */
#include "backgroundcopy.h"

#include <utility>

namespace orvandel::app {

BackgroundCopy::BackgroundCopy(std::shared_ptr<const log::TemperatureLog> log,
                               std::vector<exporting::RowRange> rows, exporting::LogWriter writer,
                               QObject *parent)
    : QObject(parent), m_log(std::move(log)), m_rows(std::move(rows)), m_writer(std::move(writer)), m_job(*this)
{
    m_job.start([this] { run(); });
}

BackgroundCopy::~BackgroundCopy()
{
    // This body runs before m_job's destructor joins the worker, so the join need not wait for the
    // whole text.
    m_control.requestCancel();
}

void BackgroundCopy::run()
{
    QString made = m_writer.text(*m_log, m_rows, &m_control);
    // A text cut short by a cancel is not announced.
    m_job.handOver([&] {
        m_text = std::move(made);
        return !m_control.stoppedByCancel();
    });
}

QString BackgroundCopy::takeText()
{
    const auto lock = m_job.lock();
    // Leaves an empty string behind, so a second call returns no text.
    return std::exchange(m_text, QString());
}

bool BackgroundCopy::event(QEvent *event)
{
    if (BackgroundJob::isFinished(event)) {
        emit finished();
        return true;
    }
    return QObject::event(event);
}

} // namespace orvandel::app
