#pragma once

#include "numbertexts.h"

#include "log/localoffsets.h"

#include "log/temperaturelog.h"
#include "log/temperatureunit.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>

#include <vector>

namespace orvandel::exporting {

// One of the texts below, with what a line needs to know of it, found once
// when the text was made rather than for every line. At least `readable`
// bytes, or the text's size if more, may be read from its start.
struct TableText final
{
    QByteArrayView bytes;
    // In UTF-16 code units, as QString counts them.
    qsizetype characters = 0;
    // Holds none of the bytes a CSV or TSV line gives a meaning: comma,
    // semicolon, tab, quote, line breaks.
    bool plain = true;

    // Bytes that may be read from bytes.data() even past the text's end,
    // so a line can copy a short text in one fixed size.
    static constexpr qsizetype readable = 32;

    operator QByteArrayView() const { return bytes; }
    bool isEmpty() const { return bytes.isEmpty(); }
    qsizetype size() const { return bytes.size(); }
};

// The texts a log's samples leave the program with, in UTF-8: the time as
// log::fullYearDateText writes it and the temperature in `unit` as
// log::temperatureText does, the same texts, made fast enough for millions of
// rows. Samples come mostly in time order, so each day's date text is made
// once, times of day come from a cache, and a temperature's shortest digits
// are found by arithmetic (ShortDecimal) and given the locale's signs, with
// Qt's formatter left for what that cannot match.
class TableTexts final
{
public:
    TableTexts(const log::TemperatureLog &log, const QLocale &locale,
               log::TemperatureUnit unit = log::TemperatureUnit::Celsius);

    // Each text holds until the next call of the same function.
    TableText date(qsizetype index);
    // Empty at midnight, which the date stands for alone.
    TableText timeOfDay(qsizetype index);
    TableText celsius(qsizetype index);

    // The time's whole text: the date, and the time of day after a blank.
    QString timeText(qsizetype index);

private:
    void findLocalTime(qsizetype index);

    const log::TemperatureLog &m_log;
    QLocale m_locale;
    log::TemperatureUnit m_unit;
    QString m_dateFormat;
    log::LocalOffsets m_offsets;

    // The sample whose local day and second of that day are known.
    qsizetype m_index = -1;
    qint64 m_localDay = 0;
    int m_secondOfDay = 0;

    struct MadeText final
    {
        QByteArray bytes;
        qsizetype characters = 0;
        bool plain = true;

        TableText text() const { return {bytes, characters, plain}; }
    };
    static MadeText made(const QString &text);

    bool m_dateKnown = false;
    qint64 m_dateDay = 0;
    MadeText m_dateText;

    // Each time of day's text once made, by the second of the day: which
    // of m_timeTexts it is, or -1. The texts lie one after another in
    // m_timeBytes, in the order they were met, which is mostly the order
    // they are asked for again.
    struct TimeText final
    {
        qint32 offset = 0;
        qint32 length = 0;
        qsizetype characters = 0;
    };
    std::vector<qint32> m_timeSlots;
    std::vector<TimeText> m_timeTexts;
    QByteArray m_timeBytes;
    bool m_timesPlain = true;

    // The locale's signs, when its digits are ASCII ones; else Qt writes all.
    bool m_fastNumbers = false;
    QByteArray m_decimalPoint;
    QByteArray m_minusSign;
    NumberTexts m_celsiusTexts;
    MadeText m_celsiusText;
};

} // namespace orvandel::exporting
