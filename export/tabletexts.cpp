#include "tabletexts.h"

#include "shortdecimal.h"

#include "log/displaytexts.h"
#include "log/fullyeardates.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace orvandel::exporting {

namespace {

// The Julian day of 1970-01-01.
constexpr qint64 kUnixEpochJulianDay = 2440588;

} // namespace

TableTexts::TableTexts(const log::TemperatureLog &log, const QLocale &locale)
    : m_log(log), m_locale(locale), m_dateFormat(log::fullYearDateFormat(locale))
{
    m_decimalPoint = locale.decimalPoint().toUtf8();
    m_minusSign = locale.negativeSign().toUtf8();
    // Signs of more than a few bytes would not fit the buffer; no locale has them.
    m_fastNumbers = locale.zeroDigit() == u"0" && m_decimalPoint.size() <= 8 && m_minusSign.size() <= 8;
}

void TableTexts::findLocalTime(qsizetype index)
{
    if (index == m_index)
        return;
    const qint64 utc = m_log.secsSinceEpochAt(index);
    const qint64 local = utc + m_offsets.offsetAt(utc);
    m_localDay = local / 86400;
    qint64 second = local % 86400;
    if (second < 0) {
        second += 86400;
        --m_localDay;
    }
    m_secondOfDay = int(second);
    m_index = index;
}

QByteArrayView TableTexts::date(qsizetype index)
{
    findLocalTime(index);
    if (!m_dateKnown || m_dateDay != m_localDay) {
        const QDate day = QDate::fromJulianDay(m_localDay + kUnixEpochJulianDay);
        m_dateText = m_locale.toString(day, m_dateFormat).toUtf8();
        m_dateDay = m_localDay;
        m_dateKnown = true;
    }
    return m_dateText;
}

QByteArrayView TableTexts::timeOfDay(qsizetype index)
{
    findLocalTime(index);
    if (m_secondOfDay == 0)
        return {};
    if (m_timeSlots.empty())
        m_timeSlots.assign(86400, -1);
    qint32 &slot = m_timeSlots[size_t(m_secondOfDay)];
    if (slot < 0) {
        slot = qint32(m_timeTexts.size());
        m_timeTexts.push_back(
                log::timeOfDayText(QTime::fromMSecsSinceStartOfDay(m_secondOfDay * 1000), m_locale).toUtf8());
    }
    return m_timeTexts[size_t(slot)];
}

QByteArrayView TableTexts::celsius(qsizetype index)
{
    const double value = m_log.celsiusAt(index);
    // Qt writes 15 significant digits, in fixed form from 1e-4 up to 1e15.
    // Where the shortest text that reads back as the value has no more than
    // 15 digits, it is that same text (a double's half step is far smaller
    // than the 15th digit's), so it serves, given the locale's signs.
    // Everything else goes to Qt.
    ShortDecimal decimal;
    if (!m_fastNumbers || !(std::fabs(value) >= 1e-4 && std::fabs(value) < 1e14)
        || !ShortDecimal::find(value, decimal)) {
        m_celsiusText = log::temperatureText(value, m_locale).toUtf8();
        return m_celsiusText;
    }
    const char *end = decimal.writeFixed(m_celsiusBuffer, m_minusSign, m_decimalPoint);
    return QByteArrayView(m_celsiusBuffer, end - m_celsiusBuffer);
}

QString TableTexts::timeText(qsizetype index)
{
    QString text = QString::fromUtf8(date(index));
    const QByteArrayView time = timeOfDay(index);
    if (!time.isEmpty())
        text += u' ' + QString::fromUtf8(time);
    return text;
}

} // namespace orvandel::exporting
