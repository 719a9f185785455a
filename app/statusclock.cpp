#include "statusclock.h"

#include <QLocale>
#include <QRegularExpression>

#include <utility>

namespace orvandel::app {

StatusClock::StatusClock(Clock now, QObject *parent)
    : QObject(parent), m_now(std::move(now))
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, which would leave the old
    // minute on show for most of another minute.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &StatusClock::refresh);
}

QString StatusClock::hoursAndMinutesFormat(const QLocale &locale)
{
    // Some locales' short time format has seconds (the C locale's is
    // "HH:mm:ss"): they go, with the separator before them.
    static const QRegularExpression seconds(QStringLiteral("[^HhmAaPp']*s+(?:[.,]z+)?"));
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    return format;
}

void StatusClock::refresh()
{
    const QDateTime now = m_now();
    const QLocale locale;
    m_dateText = locale.toString(now.date(), QLocale::ShortFormat);
    m_timeText = locale.toString(now.time(), hoursAndMinutesFormat(locale));

    const int msecsIntoMinute = now.time().second() * 1000 + now.time().msec();
    m_timer.start(60 * 1000 - msecsIntoMinute);

    emit textsChanged(m_dateText, m_timeText);
}

} // namespace orvandel::app
