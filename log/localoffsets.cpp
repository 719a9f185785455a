#include "localoffsets.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace orvandel::log {

namespace {

// No zone has changed its offset twice within twice this span.
constexpr qint64 kSpanSecs = 6 * 3600;

} // namespace

int LocalOffsets::systemOffset(qint64 secsSinceEpoch)
{
    ++m_queries;
    return QDateTime::fromSecsSinceEpoch(secsSinceEpoch, Qt::LocalTime).offsetFromUtc();
}

// The last second with `offset` between `same`, which has it, and
// `changed`, which has another.
qint64 LocalOffsets::lastSecondWithOffset(int offset, qint64 same, qint64 changed)
{
    while (changed - same > 1) {
        const qint64 middle = same + (changed - same) / 2;
        if (systemOffset(middle) == offset)
            same = middle;
        else
            changed = middle;
    }
    return same;
}

int LocalOffsets::offsetOutsideSpan(qint64 secs)
{
    const bool roomAhead = secs <= std::numeric_limits<qint64>::max() - kSpanSecs;
    const qint64 ahead = roomAhead ? secs + kSpanSecs : secs;

    // Just past the known span, as the next sample of a log mostly is: one
    // look ahead covers the gap too, at most two spans long.
    if (m_known && roomAhead && secs > m_to && secs - m_to <= kSpanSecs) {
        const int aheadOffset = systemOffset(ahead);
        if (aheadOffset == m_offset) {
            m_to = ahead;
            return m_offset;
        }
        const qint64 last = lastSecondWithOffset(m_offset, m_to, ahead);
        if (secs <= last) {
            m_to = last;
            return m_offset;
        }
        m_offset = aheadOffset;
        m_from = last + 1;
        m_to = ahead;
        return m_offset;
    }

    const int offset = systemOffset(secs);
    m_known = true;
    m_offset = offset;
    m_from = secs;
    m_to = secs;
    if (!roomAhead)
        return offset;
    m_to = systemOffset(ahead) == offset ? ahead : lastSecondWithOffset(offset, secs, ahead);
    return offset;
}

qint64 LocalOffsets::sameOffsetUntil(qint64 secs, qint64 limit)
{
    const int offset = offsetAt(secs);
    // offsetAt() leaves the span it knows around `secs`: from its end on,
    // one look a span ahead at a time.
    qint64 same = m_to;
    while (same < limit) {
        const qint64 ahead = same + std::min(kSpanSecs, limit - same);
        if (systemOffset(ahead) != offset) {
            same = lastSecondWithOffset(offset, same, ahead);
            m_to = same;
            return same;
        }
        same = ahead;
        m_to = same;
    }
    return limit;
}

} // namespace orvandel::log
