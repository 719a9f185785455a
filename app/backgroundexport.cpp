/*
 * Writes a log to a file on a worker and leaves an error text and a cancelled flag for the
 * window's thread. A cancel reaches the running write through m_control; the outcome crosses under
 * the job's lock.
 */
#include "backgroundexport.h"

#include "export/logfile.h"

#include <exception>
#include <utility>

namespace orvandel::app {

BackgroundExport::BackgroundExport(std::shared_ptr<const log::TemperatureLog> log, QString path,
                                   exporting::LogWriter writer, QObject *parent)
    : QObject(parent), m_log(std::move(log)), m_path(std::move(path)), m_writer(std::move(writer)), m_job(*this)
{
    m_job.start([this] { run(); });
}

BackgroundExport::~BackgroundExport()
{
    m_control.requestCancel();
}

void BackgroundExport::run()
{
    Outcome result;
    try {
        result.error = exporting::writeLogFile(m_path, *m_log, m_writer, &m_control);
        result.cancelled = m_control.stoppedByCancel();
    } catch (const std::exception &error) {
        // An exception that left the thread's function would end the program, so its text becomes
        // the error; cancelled then stays false.
        result.error = QString::fromLocal8Bit(error.what());
    }
    m_job.handOver([&] {
        m_outcome = std::move(result);
        // Announced even after a cancel, so finished() alone does not mean that a file was
        // written.
        return true;
    });
}

const exporting::WriteControl &BackgroundExport::control() const
{
    return m_control;
}

void BackgroundExport::cancel()
{
    m_control.requestCancel();
}

BackgroundExport::Outcome BackgroundExport::outcome() const
{
    const auto lock = m_job.lock();
    return m_outcome;
}

bool BackgroundExport::event(QEvent *event)
{
    if (BackgroundJob::isFinished(event)) {
        emit finished();
        return true;
    }
    return QObject::event(event);
}

} // namespace orvandel::app
