/*
 * Words the chart's texts in the reader's locale and temperature unit: a sample's tooltip, the
 * summary of a span, the axis numbers and the note under an axis of sample numbers. Readings stay
 * in Celsius until celsiusText converts them, and degreesText then adds the unit's symbol.
 * drawnOverSampleNumbers tells whether a log's time fails to advance, and sampleNumberAxisNote
 * gives the reason for such a log.
 */
#include "charttexts.h"

#include "log/displaytexts.h"
#include "log/fullyeardates.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cmath>

namespace orvandel::chart {

namespace {

// Takes a number already in the given unit and converts nothing; the pattern lets a translation
// change the spacing or order.
QString degreesText(const QString &number, log::TemperatureUnit unit)
{
    return QCoreApplication::translate("Chart", "%1 %2").arg(number, log::unitSymbol(unit));
}

QString celsiusText(double celsius, const QLocale &locale, log::TemperatureUnit unit)
{
    return degreesText(log::temperatureText(celsius, locale, unit), unit);
}

QString timeText(const log::TemperatureLog &log, qsizetype index, const QLocale &locale)
{
    return log::fullYearDateTimeText(log.localTimeAt(index), locale);
}

} // namespace

QString sampleToolTip(const log::TemperatureLog &log, qsizetype index, const QLocale &locale,
                      log::TemperatureUnit unit)
{
    const QDateTime local = log.localTimeAt(index);
    // ISO text of a plain local time carries no offset. Fixing the offset first adds it, as in
    // "+01:00", so the two passes through a repeated autumn hour can be told apart.
    const QString instant = local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
    return timeText(log, index, locale) + u'\n' + instant + u'\n'
            + celsiusText(log.celsiusAt(index), locale, unit);
}

QString summaryText(const log::TemperatureLog &log, const SpanSummary &summary,
                    const QLocale &locale, log::TemperatureUnit unit)
{
    // An empty span has no lowest or highest sample, so this returns before the indices are used
    // to look up times.
    if (summary.count == 0)
        return QCoreApplication::translate("Chart", "No samples");
    // The mean of many samples to two decimals: the digits beyond say nothing
    // about a logger's readings. Rounded in the unit shown, once.
    const double mean = unit == log::TemperatureUnit::Celsius ? std::round(summary.mean * 100.0) / 100.0
                                                              : log::inUnitToDecimals(summary.mean, unit, 2);
    const QString count = summary.count == 1
            ? QCoreApplication::translate("Chart", "1 sample")
            : QCoreApplication::translate("Chart", "%1 samples").arg(locale.toString(summary.count));
    // The mean is already in the unit shown, so it skips celsiusText, which would convert it a
    // second time.
    return QCoreApplication::translate("Chart", "%1 · minimum %2 at %3 · maximum %4 at %5 · mean %6")
            .arg(count, celsiusText(summary.min, locale, unit), timeText(log, summary.minIndex, locale),
                 celsiusText(summary.max, locale, unit), timeText(log, summary.maxIndex, locale),
                 degreesText(log::temperatureText(mean, locale), unit));
}

bool drawnOverSampleNumbers(const log::TemperatureLog &log)
{
    // A single sample has no neighbour to coincide with or run behind, so its interval does not
    // matter.
    return log.size() > 1 && log.intervalSecs() <= 0;
}

QString sampleNumberAxisNote(const log::TemperatureLog &log, const QLocale &locale)
{
    if (log.intervalSecs() == 0)
        return QCoreApplication::translate("Chart",
                                           "Sample number (every sample of this log has the same time)");
    return QCoreApplication::translate("Chart",
                                       "Sample number (this log's time runs backwards, %1 s a sample)")
            .arg(locale.toString(log.intervalSecs()));
}

QString axisNumberText(double value, double step, const QLocale &locale)
{
    // Enough decimals to tell neighbouring ticks apart; a step of 0.25 needs two.
    int decimals = 0;
    if (step > 0 && std::isfinite(step)) {
        double scaled = step;
        // A step of 0.25 goes to 2.5, then 25, giving two decimals. The relative tolerance
        // forgives binary rounding, and the cap ends the search for a step such as 1e-20.
        while (decimals < 15 && std::abs(scaled - std::round(scaled)) > 1e-9 * scaled) {
            scaled *= 10;
            ++decimals;
        }
    }
    // A tick that lands on zero from rounding is zero, not "-0".
    if (step > 0 && std::abs(value) < step * 1e-9)
        value = 0;
    // Works on a copy and keeps the caller's other options; 12000 is written without a group
    // separator.
    QLocale numbers = locale;
    numbers.setNumberOptions(numbers.numberOptions() | QLocale::OmitGroupSeparator);
    return numbers.toString(value, 'f', decimals);
}

} // namespace orvandel::chart
