#pragma once

#include "writecontrol.h"

#include "log/temperaturelog.h"
#include "log/temperatureunit.h"

#include <QLocale>
#include <QString>

#include <vector>

class QIODevice;

namespace orvandel::exporting {

enum class Format {
    // RFC 4180, UTF-8, CRLF: the local time with its UTC offset, the instant
    // in UTC and the temperature, all in ISO and C forms whatever the locale.
    MachineCsv,
    // The table's texts in the user's formats, separated by a semicolon where
    // the decimal separator is a comma, so a spreadsheet in that locale reads
    // the numbers; UTF-8 with a byte-order mark, which spreadsheets need to
    // take it for UTF-8.
    SpreadsheetCsv,
    // The table's texts separated by tabs, one line per row ending in a
    // newline: what a spreadsheet takes from the clipboard.
    Tsv,
    // For reading in a terminal: the column titles over a rule, the times
    // left-aligned and the temperatures right-aligned in columns as wide as
    // their longest text, and last the number of samples.
    TableView,
};

// Rows first to last, both included, counted from 0 as the log's samples.
struct RowRange final
{
    qsizetype first = 0;
    qsizetype last = -1;
};

// `text` as one field of a CSV line: as it is, unless it holds the separator,
// a quote or a line break; then in quotes, with its quotes doubled.
QString csvField(const QString &text, QChar separator);

// The one writer of logs: a header line, then a line per sample. The table's
// texts follow `locale`, with the year in four digits (text that leaves the
// program is read by programs that would guess a two-digit year's century);
// the machine CSV ignores it. The table's temperatures are in `unit`; the
// machine CSV's always in degrees Celsius, so scripts read every file alike.
class LogWriter final
{
public:
    explicit LogWriter(Format format, const QLocale &locale = QLocale(),
                       log::TemperatureUnit unit = log::TemperatureUnit::Celsius);

    // Writes the whole log, or only the rows in `rows` (ascending, not
    // overlapping), to `device` in chunks. False when a write failed (the
    // device's errorString() says why) or when it stopped for a cancel
    // request in `control` (which then says so), leaving the output unfinished.
    bool write(const log::TemperatureLog &log, QIODevice &device,
               WriteControl *control = nullptr) const;
    bool write(const log::TemperatureLog &log, const std::vector<RowRange> &rows,
               QIODevice &device, WriteControl *control = nullptr) const;

    // As write(), into a text, for the clipboard; empty when stopped for a
    // cancel request.
    QString text(const log::TemperatureLog &log, const std::vector<RowRange> &rows,
                 WriteControl *control = nullptr) const;

private:
    Format m_format;
    QLocale m_locale;
    log::TemperatureUnit m_unit;
};

} // namespace orvandel::exporting
