/*
 * Adds up the time between polls that brought no new answer.
 */
#include "devicesilence.h"

namespace orvandel::app {

void DeviceSilence::start(quint64 answers, qint64 nowMillis)
{
    m_answers = answers;
    m_lastPollMillis = nowMillis;
    m_silentMillis = 0;
}

qint64 DeviceSilence::update(quint64 answers, bool waitingOnUser, qint64 nowMillis)
{
    if (answers != m_answers) {
        m_answers = answers;
        m_silentMillis = 0;
    } else if (!waitingOnUser) {
        m_silentMillis += nowMillis - m_lastPollMillis;
    }
    // Moved on even when nothing was added, so time spent on a message is not counted by the next
    // poll.
    m_lastPollMillis = nowMillis;
    return m_silentMillis;
}

} // namespace orvandel::app
