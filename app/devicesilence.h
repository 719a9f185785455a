#pragma once

#include <QtGlobal>

namespace orvandel::app {

// How long a run has waited on the device, from polls of its answer count:
// time while a message waits for the user to read it is the user's, not the
// device's, and any answer starts the count again.
class DeviceSilence final
{
public:
    // Counting starts at `nowMillis` (any steady clock) with `answers` seen.
    void start(quint64 answers, qint64 nowMillis);

    // The silence so far, as seen at `nowMillis`; `waitingOnUser` says that
    // since the last poll the run waited on a message, not on a call.
    qint64 update(quint64 answers, bool waitingOnUser, qint64 nowMillis);

private:
    quint64 m_answers = 0;
    qint64 m_lastPollMillis = 0;
    qint64 m_silentMillis = 0;
};

} // namespace orvandel::app
