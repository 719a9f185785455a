#pragma once

#include <QtGlobal>

namespace orvandel::log {

// The offset of local time from UTC, in seconds, at instants given mostly in
// ascending order, as QDateTime's local time has it, and where it changes.
// Asking the system for every sample of a long log would cost more than
// writing the sample; zones change their offset at most once within half a
// day, so an offset seen at both ends of such a span holds throughout, and a
// change inside one is found to the second by halving it.
class LocalOffsets final
{
public:
    int offsetAt(qint64 secsSinceEpoch)
    {
        // Inline for the samples inside the known span, nearly all of them.
        if (m_known && secsSinceEpoch >= m_from && secsSinceEpoch <= m_to)
            return m_offset;
        return offsetOutsideSpan(secsSinceEpoch);
    }

    // The last instant, no later than `limit`, up to which the offset has
    // stayed what it is at `secsSinceEpoch`; `limit` when it holds throughout.
    qint64 sameOffsetUntil(qint64 secsSinceEpoch, qint64 limit);

    // How often the system was asked: for the tests of the span logic.
    qint64 systemQueries() const { return m_queries; }

private:
    int offsetOutsideSpan(qint64 secsSinceEpoch);
    int systemOffset(qint64 secsSinceEpoch);
    qint64 lastSecondWithOffset(int offset, qint64 same, qint64 changed);

    bool m_known = false;
    qint64 m_from = 0; // the offset holds from m_from to m_to, both included
    qint64 m_to = 0;
    int m_offset = 0;
    qint64 m_queries = 0;
};

} // namespace orvandel::log
