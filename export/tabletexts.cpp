#include "tabletexts.h"

#include "log/displaytexts.h"

#include <QDate>
#include <QTime>

#include <charconv>
#include <cmath>

namespace orvandel::exporting {

namespace {

// The Julian day of 1970-01-01.
constexpr qint64 kUnixEpochJulianDay = 2440588;

} // namespace

TableTexts::TableTexts(const log::TemperatureLog &log, const QLocale &locale)
    : m_log(log), m_locale(locale), m_dateFormat(log::fullYearDateFormat(locale))
{
    m_fastNumbers = locale.zeroDigit() == u"0";
    m_decimalPoint = locale.decimalPoint().toUtf8();
    m_minusSign = locale.negativeSign().toUtf8();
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
    TimeOfDay &slot = m_times[size_t(m_secondOfDay) % m_times.size()];
    if (slot.second != m_secondOfDay) {
        slot.second = m_secondOfDay;
        slot.text = log::timeOfDayText(QTime::fromMSecsSinceStartOfDay(m_secondOfDay * 1000), m_locale)
                            .toUtf8();
    }
    return slot.text;
}

QByteArrayView TableTexts::celsius(qsizetype index)
{
    const double value = m_log.celsiusAt(index);
    // 15 significant digits in the shortest of fixed and exponent forms, as
    // Qt's 'g' does; only a text without an exponent is the same in both, and
    // zero keeps its sign differently, so those go to Qt.
    char digits[32];
    const auto [end, error] =
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 15);
    const QByteArrayView plain(digits, error == std::errc() ? end - digits : 0);
    if (!m_fastNumbers || plain.isEmpty() || value == 0 || !std::isfinite(value)
        || plain.contains('e')) {
        m_celsiusText = log::temperatureText(value, m_locale).toUtf8();
        return m_celsiusText;
    }
    m_celsiusText.resize(0);
    QByteArrayView rest = plain;
    if (rest.startsWith('-')) {
        m_celsiusText += m_minusSign;
        rest = rest.sliced(1);
    }
    const qsizetype point = rest.indexOf('.');
    if (point < 0) {
        m_celsiusText += rest;
    } else {
        m_celsiusText += rest.first(point);
        m_celsiusText += m_decimalPoint;
        m_celsiusText += rest.sliced(point + 1);
    }
    return m_celsiusText;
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
