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

// Bytes that are a separator, a quote or a line break in some CSV or TSV line.
bool isLineByte(char c)
{
    return c == ',' || c == ';' || c == '\t' || c == '"' || c == '\r' || c == '\n';
}

} // namespace

TableTexts::MadeText TableTexts::made(const QString &text)
{
    MadeText result{text.toUtf8(), text.size(), true};
    result.bytes.reserve(result.bytes.size() + TableText::readable);
    for (const char c : std::as_const(result.bytes))
        result.plain = result.plain && !isLineByte(c);
    return result;
}

TableTexts::TableTexts(const log::TemperatureLog &log, const QLocale &locale, log::TemperatureUnit unit)
    : m_log(log), m_locale(locale), m_unit(unit), m_dateFormat(log::fullYearDateFormat(locale))
{
    m_decimalPoint = locale.decimalPoint().toUtf8();
    m_minusSign = locale.negativeSign().toUtf8();
    // Signs of more than a few bytes would not fit the cache; no locale has them.
    m_fastNumbers = locale.zeroDigit() == u"0" && m_decimalPoint.size() <= 3 && m_minusSign.size() <= 3;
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

TableText TableTexts::date(qsizetype index)
{
    findLocalTime(index);
    if (!m_dateKnown || m_dateDay != m_localDay) {
        const QDate day = QDate::fromJulianDay(m_localDay + kUnixEpochJulianDay);
        m_dateText = made(m_locale.toString(day, m_dateFormat));
        m_dateDay = m_localDay;
        m_dateKnown = true;
    }
    return m_dateText.text();
}

TableText TableTexts::timeOfDay(qsizetype index)
{
    findLocalTime(index);
    if (m_secondOfDay == 0)
        return {};
    if (m_timeSlots.empty())
        m_timeSlots.assign(86400, -1);
    qint32 &slot = m_timeSlots[size_t(m_secondOfDay)];
    if (slot < 0) {
        const MadeText text =
                made(log::timeOfDayText(QTime::fromMSecsSinceStartOfDay(m_secondOfDay * 1000), m_locale));
        slot = qint32(m_timeTexts.size());
        m_timeTexts.push_back({qint32(m_timeBytes.size()), qint32(text.bytes.size()), text.characters});
        m_timeBytes += text.bytes;
        if (m_timeBytes.capacity() < m_timeBytes.size() + TableText::readable)
            m_timeBytes.reserve(2 * m_timeBytes.size() + TableText::readable);
        // Said of all of them: one that is not plain makes every line look closer.
        m_timesPlain = m_timesPlain && text.plain;
    }
    const TimeText &text = m_timeTexts[size_t(slot)];
    return {QByteArrayView(m_timeBytes.constData() + text.offset, text.length), text.characters, m_timesPlain};
}

TableText TableTexts::celsius(qsizetype index)
{
    const double celsius = m_log.celsiusAt(index);
    NumberTexts::Entry *entry = m_celsiusTexts.find(celsius);
    if (NumberTexts::has(entry))
        return {entry->bytes(), entry->characters, entry->plain};
    // In the unit already rounded to the 15 digits shown, which all below keep.
    const double value = log::inUnitToSignificant(celsius, m_unit, 15);
    // Qt writes 15 significant digits, in fixed form from 1e-4 up to 1e15.
    // Where the shortest text that reads back as the value has no more than
    // 15 digits, it is that same text (a double's half step is far smaller
    // than the 15th digit's), so it serves, given the locale's signs.
    // Everything else goes to Qt.
    ShortDecimal decimal;
    if (m_fastNumbers && std::fabs(value) >= 1e-4 && std::fabs(value) < 1e14 && ShortDecimal::find(value, decimal)) {
        char text[NumberTexts::maxText + 8];
        const char *end = decimal.writeFixed(text, m_minusSign, m_decimalPoint);
        m_celsiusText = made(QString::fromUtf8(text, end - text));
    } else {
        m_celsiusText = made(log::temperatureText(value, m_locale));
    }
    if (entry && m_celsiusText.bytes.size() <= NumberTexts::maxText)
        m_celsiusTexts.keep(*entry, celsius, m_celsiusText.bytes, m_celsiusText.characters, m_celsiusText.plain);
    return m_celsiusText.text();
}

QString TableTexts::timeText(qsizetype index)
{
    QString text = QString::fromUtf8(date(index).bytes);
    const TableText time = timeOfDay(index);
    if (!time.isEmpty())
        text += u' ' + QString::fromUtf8(time.bytes);
    return text;
}

} // namespace orvandel::exporting
