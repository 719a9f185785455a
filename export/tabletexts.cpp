#include "tabletexts.h"

#include "log/displaytexts.h"
#include "log/fullyeardates.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace orvandel::exporting {

namespace {

// The Julian day of 1970-01-01.
constexpr qint64 kUnixEpochJulianDay = 2440588;

// Digits of a fixed-form number from its first nonzero one.
int significantDigits(QByteArrayView number)
{
    int count = 0;
    for (const char c : number) {
        if (c >= '1' && c <= '9')
            ++count;
        else if (c == '0' && count > 0)
            ++count;
    }
    return count;
}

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
    // than the 15th digit's), so the C++ library's shortest fixed text serves
    // and is given the locale's signs. Everything else goes to Qt.
    const double magnitude = std::fabs(value);
    char digits[32];
    QByteArrayView plain;
    if (m_fastNumbers && magnitude >= 1e-4 && magnitude < 1e14) {
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
        if (error == std::errc())
            plain = QByteArrayView(digits, end - digits);
    }
    if (plain.isEmpty() || significantDigits(plain) > 15) {
        m_celsiusText = log::temperatureText(value, m_locale).toUtf8();
        return m_celsiusText;
    }
    // Into a buffer of its own: a sign and a point of a few bytes each
    // around at most 32 characters.
    char *out = m_celsiusBuffer;
    QByteArrayView rest = plain;
    if (rest.startsWith('-')) {
        out = std::copy(m_minusSign.begin(), m_minusSign.end(), out);
        rest = rest.sliced(1);
    }
    const qsizetype point = rest.indexOf('.');
    if (point < 0) {
        out = std::copy(rest.begin(), rest.end(), out);
    } else {
        out = std::copy(rest.begin(), rest.begin() + point, out);
        out = std::copy(m_decimalPoint.begin(), m_decimalPoint.end(), out);
        out = std::copy(rest.begin() + point + 1, rest.end(), out);
    }
    return QByteArrayView(m_celsiusBuffer, out - m_celsiusBuffer);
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
