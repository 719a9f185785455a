#pragma once

#include "backgroundjob.h"

#include "archive/signer.h"

#include <QObject>
#include <QString>

namespace orvandel::app {

// A signature made on a worker thread of its own: the server may take a
// while to answer, and the window stays live meanwhile. Made and used on
// the window's thread; its end arrives there as a queued event.
class BackgroundSign final : public QObject
{
    Q_OBJECT

public:
    // Starts signing at once, on the archive at `location`, with `password`,
    // which the worker forgets as soon as it has signed.
    BackgroundSign(const QString &location, const archive::SignatureRequest &request,
                   QString password, QObject *parent = nullptr);
    // Stops a signature still waiting for the server, which then keeps it
    // whole or not at all, and lets the worker go: whoever lets this go,
    // the window closing, never waits for a lock held on the server.
    ~BackgroundSign() override;

    const archive::SignatureRequest &request() const { return m_request; }
    // Once finished() has come: the outcome, moved out.
    archive::Signer::Outcome takeResult();

signals:
    void finished();

protected:
    bool event(QEvent *event) override;

private:
    const archive::SignatureRequest m_request;
    // Used by the worker; cancelled from this thread.
    archive::Signer m_signer;
    // Under m_job's lock.
    archive::Signer::Outcome m_result;
    // Last, so that it goes first: the worker has ended before the rest goes.
    BackgroundJob m_job;
};

} // namespace orvandel::app
