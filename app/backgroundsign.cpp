/*
 * Signs on a worker thread started by the constructor, stores the outcome under the job's lock,
 * and turns the job's posted event into finished() on the window's thread.
 */
#include "backgroundsign.h"

#include <utility>

namespace orvandel::app {

BackgroundSign::BackgroundSign(const QString &location, const archive::SignatureRequest &request,
                               QString password, QObject *parent)
    : QObject(parent), m_request(request), m_signer(location), m_job(*this)
{
    m_job.start([this, password = std::move(password)]() mutable {
        archive::Signer::Outcome outcome = m_signer.sign(m_request, password);
        password.fill(QChar());
        password.clear();
        m_job.handOver([&] {
            m_result = std::move(outcome);
            return true;
        });
    });
}

BackgroundSign::~BackgroundSign()
{
    // Comes before the members go, since m_job's destructor then waits for the worker.
    m_signer.cancel();
}

archive::Signer::Outcome BackgroundSign::takeResult()
{
    const auto lock = m_job.lock();
    // Moves from the member, so call this once.
    return std::move(m_result);
}

bool BackgroundSign::event(QEvent *event)
{
    if (BackgroundJob::isFinished(event)) {
        emit finished();
        return true;
    }
    return QObject::event(event);
}

} // namespace orvandel::app
