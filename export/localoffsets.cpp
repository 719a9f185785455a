#include "localoffsets.h"

#include <QDateTime>

#include <limits>

namespace orvandel::exporting {

namespace {

// No zone has changed its offset twice within this span.
constexpr qint64 kSpanSecs = 6 * 3600;

} // namespace

int LocalOffsets::systemOffset(qint64 secsSinceEpoch)
{
    ++m_queries;
    return QDateTime::fromSecsSinceEpoch(secsSinceEpoch, Qt::LocalTime).offsetFromUtc();
}

int LocalOffsets::offsetAt(qint64 secs)
{
    if (m_known && secs >= m_from && secs <= m_to)
        return m_offset;

    const int offset = systemOffset(secs);
    const qint64 ahead = secs <= std::numeric_limits<qint64>::max() - kSpanSecs ? secs + kSpanSecs : secs;
    m_known = true;
    m_offset = offset;
    m_from = secs;
    m_to = secs;
    if (ahead == secs)
        return offset;
    if (systemOffset(ahead) == offset) {
        m_to = ahead;
        return offset;
    }
    // A change within the span: the last second that still has `offset`.
    qint64 same = secs;
    qint64 changed = ahead;
    while (changed - same > 1) {
        const qint64 middle = same + (changed - same) / 2;
        if (systemOffset(middle) == offset)
            same = middle;
        else
            changed = middle;
    }
    m_to = same;
    return offset;
}

} // namespace orvandel::exporting
