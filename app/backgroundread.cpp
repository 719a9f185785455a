/*
 * Reads a CSV file on a worker and holds the result, log or error, until the window's thread takes
 * it.
 */
#include "backgroundread.h"

#include <QDir>

#include <new>
#include <utility>

namespace orvandel::app {

BackgroundRead::BackgroundRead(const QString &path, QObject *parent)
    : QObject(parent), m_path(path), m_job(*this)
{
    m_job.start([this] { run(); });
}

BackgroundRead::~BackgroundRead()
{
    m_control.requestCancel();
}

void BackgroundRead::run()
{
    exporting::MachineCsvReader::Result result;
    try {
        result = exporting::MachineCsvReader::readFile(m_path, &m_control);
    } catch (const std::bad_alloc &) {
        result = {};
        // Running out of memory becomes an ordinary error, so the worker still reaches handOver()
        // and finished() still comes.
        result.error =
                tr("Cannot read %1: it does not fit into memory").arg(QDir::toNativeSeparators(m_path));
    }
    m_job.handOver([&] {
        m_result = std::move(result);
        return true;
    });
}

exporting::MachineCsvReader::Result BackgroundRead::takeResult()
{
    const auto lock = m_job.lock();
    // Moves the result out, so only the first call gets it.
    return std::move(m_result);
}

bool BackgroundRead::event(QEvent *event)
{
    if (BackgroundJob::isFinished(event)) {
        emit finished();
        return true;
    }
    return QObject::event(event);
}

} // namespace orvandel::app
