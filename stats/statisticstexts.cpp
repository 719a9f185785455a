/*
 * Turns the figures of a log, its spans and its limits into translated text: rows of name and
 * value for tables, and whole sentences for the verdict. Nothing is judged here: the verdict,
 * alarm and excursion figures arrive worked out in SpanStatistics, and this code picks the wording
 * that fits them. Sample counts become times through the span's interval and then duration(),
 * while sample indexes become instants through the log. The span, its side figures and the limits
 * handed in together must therefore belong together, and the indexes must be those of the log held
 * here.
 */
#include "statisticstexts.h"

#include "log/displaytexts.h"
#include "log/fullyeardates.h"
#include "log/placedtimes.h"


namespace orvandel::stats {

// Splits the seconds into days, hours, minutes and seconds and leaves out the parts that are zero:
// 93784 gives "1 d 2 h 3 min 4 s", and 86460 gives "1 d 1 min". A negative value is a minus sign
// before the text of its opposite.
QString StatisticsTexts::duration(qint64 secs) const
{
    if (secs < 0)
        return QStringLiteral("\u2212") + duration(-secs);
    const qint64 parts[] = {secs / 86400, secs / 3600 % 24, secs / 60 % 60, secs % 60};
    const QString units[] = {tr("%1 d"), tr("%1 h"), tr("%1 min"), tr("%1 s")};
    QStringList texts;
    for (int k = 0; k < 4; ++k) {
        if (parts[k] != 0)
            texts << units[k].arg(m_locale.toString(parts[k]));
    }
    // Only zero seconds leaves every part out; it reads "0 min" instead of an empty text.
    if (texts.isEmpty())
        return tr("%1 min").arg(m_locale.toString(0));
    return texts.join(u' ');
}

QString StatisticsTexts::time(qsizetype index) const
{
    // The statistics use -1 for "no such sample", which becomes an empty text here and never
    // reaches the log.
    if (index < 0)
        return QString();
    return log::placedDateTimeText(m_log.secsSinceEpochAt(index), m_locale);
}

// For worked-out figures such as the mean, rounded to 2 places; temperature() below serves samples
// and limits. The value comes in as °C whatever unit is shown, and number and symbol both follow
// m_unit so that they agree.
QString StatisticsTexts::celsius(double value) const
{
    return tr("%1 %2").arg(log::roundedTemperatureText(value, 2, m_locale, m_unit), log::unitSymbol(m_unit));
}

QString StatisticsTexts::temperature(double celsius) const
{
    return tr("%1 %2").arg(log::temperatureText(celsius, m_locale, m_unit), log::unitSymbol(m_unit));
}

QString StatisticsTexts::limit(const std::optional<double> &celsius) const
{
    // Tests presence, not value, so a limit of 0 °C is shown as a limit.
    if (!celsius)
        return tr("None");
    return temperature(*celsius);
}

QString StatisticsTexts::delay(const Limits &limits) const
{
    // Widened before multiplying: as an int the product would overflow from 35,791,395 minutes on.
    const QString minutes = duration(qint64(limits.delayMinutes) * 60);
    return limits.delayMode == DelayMode::Total ? tr("%1 in all on one side").arg(minutes)
                                                : tr("%1 in one excursion").arg(minutes);
}

// The address is in every form; it stands in brackets once there is a name and leads when there is
// none.
QString StatisticsTexts::loggerText(const QString &address, const QString &name,
                                   const QString &location)
{
    if (name.isEmpty() && location.isEmpty())
        return address;
    if (location.isEmpty())
        return tr("%1 (%2)").arg(name, address);
    if (name.isEmpty())
        return tr("%1, %2").arg(address, location);
    // One arg() call with all three texts fills the places in a single pass, so a name that itself
    // holds "%2" is left as it is. Chained calls would replace it.
    return tr("%1, %2 (%3)").arg(name, location, address);
}

std::vector<StatisticsTexts::Row> StatisticsTexts::recordingRows(const QString &loggerName,
                                                                 const QString &loggerLocation) const
{
    const QString address = m_log.deviceAddress().isEmpty() ? tr("Not known")
                                                            : m_log.deviceAddress();
    std::vector<Row> rows = {{tr("Device address"), address}};
    if (!loggerName.isEmpty())
        rows.push_back({tr("Name"), loggerName});
    if (!loggerLocation.isEmpty())
        rows.push_back({tr("Location"), loggerLocation});
    // An empty log has no sample 0 to give a time for, so both rows are left out; the interval and
    // a count of 0 still follow.
    if (!m_log.isEmpty()) {
        rows.push_back({tr("First sample"), time(0)});
        rows.push_back({tr("Last sample"), time(m_log.size() - 1)});
    }
    rows.push_back({tr("Interval"), duration(m_log.intervalSecs())});
    rows.push_back({tr("Samples"), m_locale.toString(m_log.size())});
    return rows;
}

std::vector<StatisticsTexts::Row> StatisticsTexts::limitsRows(const Limits &limits) const
{
    std::vector<Row> rows = {{tr("Lower limit"), limit(limits.lower)},
                             {tr("Upper limit"), limit(limits.upper)},
                             {tr("Alarm delay"), delay(limits)}};
    // One warning limit is enough to bring in all three rows; the absent one then reads "None", as
    // an absent alarm limit does.
    if (limits.anyWarning()) {
        rows.push_back({tr("Lower warning limit"), limit(limits.warningLower)});
        rows.push_back({tr("Upper warning limit"), limit(limits.warningUpper)});
        // delay() reads only the alarm's delay and mode, so the warning's are passed through
        // warning(), which puts them in those fields. Passing `limits` itself would show the alarm
        // delay a second time.
        rows.push_back({tr("Warning delay"), delay(limits.warning())});
    }
    return rows;
}

QString StatisticsTexts::excursions(const SpanStatistics &span, const SideFigures &side) const
{
    if (side.excursions == 0)
        return m_locale.toString(0);
    return tr("%1 (longest %2)")
            .arg(m_locale.toString(side.excursions), duration(span.secondsOf(side.longestSamples)));
}

std::vector<StatisticsTexts::Row> StatisticsTexts::statisticsRows(const SpanStatistics &span) const
{
    // With no samples the minimum, mean and the rest are still their initial zeros and would look
    // like measurements.
    if (span.count == 0)
        return {{tr("Samples"), tr("No samples")}};
    const auto at = [&](double value, qsizetype index) {
        return tr("%1 at %2").arg(temperature(value), time(index));
    };
    // The standard deviation is a difference between temperatures, not a temperature, so it has a
    // text function of its own. In Celsius it is given in K, as a difference of 1 °C is 1 K.
    std::vector<Row> rows = {
            {tr("Samples"), m_locale.toString(span.count)},
            {tr("First sample"), time(span.first)},
            {tr("Last sample"), time(span.last())},
            {tr("Minimum"), at(span.min, span.minIndex)},
            {tr("Maximum"), at(span.max, span.maxIndex)},
            {tr("Mean"), celsius(span.mean)},
            {tr("Standard deviation"),
             m_unit == log::TemperatureUnit::Celsius
                     ? tr("%1 K").arg(log::roundedDifferenceText(span.stddev, 2, m_locale))
                     : tr("%1 %2").arg(log::roundedDifferenceText(span.stddev, 2, m_locale, m_unit),
                                       log::unitSymbol(m_unit))},
            {tr("Mean kinetic temperature"), celsius(span.mkt)},
    };
    // The rows so far hold without limits or an interval. Those below are times beyond limits:
    // with an interval of 0 every one would come out as zero.
    if (!span.hasLimits || !span.judged())
        return rows;
    // The three times add up to the span's count times its interval: of 10 samples at 600 s with 2
    // above and 1 below, 7 are within, which is 4200 s or "1 h 10 min".
    rows.push_back({tr("Time within the limits"), duration(span.secondsOf(span.withinSamples()))});
    rows.push_back({tr("Time above the upper limit"), duration(span.secondsOf(span.above.samples))});
    rows.push_back({tr("Time below the lower limit"), duration(span.secondsOf(span.below.samples))});
    rows.push_back({tr("Excursions above"), excursions(span, span.above)});
    rows.push_back({tr("Excursions below"), excursions(span, span.below)});
    rows.push_back({tr("Alarm"), span.alarm() ? tr("Raised at %1").arg(time(span.alarmIndex()))
                                              : tr("Not raised")});
    return rows;
}

// A window the log is too short for gives no row, so the list may be empty.
std::vector<StatisticsTexts::Row> StatisticsTexts::highestMktRows(const HighestMkt &highest) const
{
    std::vector<Row> rows;
    const auto add = [&](const QString &name, const std::optional<MktWindow> &window) {
        if (window)
            rows.push_back({name, tr("%1, %2").arg(celsius(window->celsius),
                                                   period(window->first, window->count))});
    };
    add(tr("Highest MKT over 24 hours"), highest.day);
    add(tr("Highest MKT over 30 days"), highest.month);
    return rows;
}

// The end is one interval after the last sample, as each sample stands for a whole interval: 144
// samples at 600 s from 08:00 run to 08:00 the next day. The index asked for may thus be one past
// the log's last sample.
QString StatisticsTexts::period(qsizetype first, qsizetype samples) const
{
    const QDateTime from = m_log.localTimeAt(first);
    const QDateTime to = m_log.localTimeAt(first + samples);
    // The date is repeated only when the period ends on another day than it began.
    const QString toText = to.date() == from.date() ? log::timeOfDayText(to.time(), m_locale)
                                                    : time(first + samples);
    return tr("%1 to %2").arg(time(first), toText);
}

// Only for a side whose alarm() holds, as its alarm index is shown. `limits` must be the ones the
// side was judged against, so for a warning the caller passes limits.warning(); `warning` itself
// changes only the wording.
QString StatisticsTexts::alarmLine(const SpanStatistics &span, const SideFigures &side, bool above,
                                   const Limits &limits, bool warning) const
{
    const QString total = duration(span.secondsOf(side.samples));
    const QString longest = period(side.longestIndex, side.longestSamples);
    // A single excursion is as long as the side's total, which the line already gives, so only its
    // period is added.
    const QString excursions = side.excursions == 1
            ? tr("in one excursion (%1)").arg(longest)
            : tr("in %1 excursions (the longest %2, %3)")
                      .arg(m_locale.toString(side.excursions),
                           duration(span.secondsOf(side.longestSamples)), longest);
    QString what;
    if (warning)
        what = above ? tr("the upper warning limit was exceeded for %1 in all, %2")
                     : tr("the temperature was below the lower warning limit for %1 in all, %2");
    else
        what = above ? tr("the upper limit was exceeded for %1 in all, %2")
                     : tr("the temperature was below the lower limit for %1 in all, %2");
    const QString mode = limits.delayMode == DelayMode::Total ? tr("excursions added up")
                                                              : tr("one excursion");
    const QString line = warning ? tr("Warning: %1; the warning delay of %2 (%3) was met at %4")
                                 : tr("Alarm: %1; the alarm delay of %2 (%3) was met at %4");
    // `what` has its own two places filled first, and the finished clause then goes into the
    // line's first place.
    return line.arg(what.arg(total, excursions), duration(qint64(limits.delayMinutes) * 60), mode,
                    time(side.alarmIndex));
}

QString StatisticsTexts::beyondText(const SpanStatistics &span, const SideFigures &side) const
{
    const QString total = duration(span.secondsOf(side.samples));
    return side.excursions == 1
            ? tr("%1 in one excursion").arg(total)
            : tr("%1 in %2 excursions").arg(total, m_locale.toString(side.excursions));
}

// In Total mode the delay is held against each side's sum, so the number of excursions does not
// matter; otherwise it is held against each excursion, and the wording follows their number.
QString StatisticsTexts::withinDelayText(const Limits &limits, bool bothSides,
                                         qsizetype excursions, bool warning) const
{
    // A warning's lines name one side each.
    if (warning) {
        if (limits.delayMode == DelayMode::Total)
            return tr("in all within the warning delay");
        return excursions == 1 ? tr("within the warning delay")
                               : tr("each within the warning delay");
    }
    if (limits.delayMode == DelayMode::Total)
        return bothSides ? tr("each side in all within the alarm delay")
                         : tr("in all within the alarm delay");
    return excursions == 1 ? tr("within the alarm delay") : tr("each within the alarm delay");
}

// Expects the verdict NoAlarm, which means samples beyond at least one limit: the last return
// takes the lower side for granted once the upper has none.
QString StatisticsTexts::noAlarmLine(const SpanStatistics &span, const Limits &limits) const
{
    const bool both = span.above.samples > 0 && span.below.samples > 0;
    // Excursions of both sides count together: one above and one below make 2, hence "each within
    // the alarm delay".
    const QString within = withinDelayText(limits, both,
                                           span.above.excursions + span.below.excursions);
    if (both)
        return tr("No alarm: %1 above and %2 below the limits, %3")
                .arg(beyondText(span, span.above), beyondText(span, span.below), within);
    if (span.above.samples > 0)
        return tr("No alarm: %1 above the upper limit, %2").arg(beyondText(span, span.above), within);
    return tr("No alarm: %1 below the lower limit, %2").arg(beyondText(span, span.below), within);
}

QStringList StatisticsTexts::verdict(const SpanStatistics &span, const Limits &limits) const
{
    switch (span.verdict()) {
    case Verdict::NoSamples:
        return {tr("No samples")};
    case Verdict::NotJudged:
        return {tr("Not judged: %1").arg(notJudgedReason(span.intervalSecs))};
    case Verdict::NoLimits:
        return {tr("No limits set")};
    case Verdict::WithinLimits:
        return {tr("Within limits")};
    case Verdict::NoAlarm:
        return {noAlarmLine(span, limits)};
    case Verdict::Alarm:
        break;
    }
    return raisedLines(span, limits, false);
}

// The alarm outranks the warning: the warning's lines are shown when it is raised and the alarm is
// not, and they then replace the alarm limits' own verdict. With neither kind of limit set, the
// result is still "No limits set".
QStringList StatisticsTexts::verdict(const SpanStatistics &span, const SpanStatistics &warning,
                                     const Limits &limits) const
{
    // Warning limits alone, the warning not raised: what they came to, and
    // not that there are no limits.
    if (span.verdict() == Verdict::NoLimits) {
        if (warning.verdict() == Verdict::WithinLimits)
            return {tr("Within the warning limits")};
        if (warning.verdict() == Verdict::NoAlarm)
            return raisedLines(warning, limits.warning(), true);
    }
    if (span.verdict() == Verdict::Alarm || warning.verdict() != Verdict::Alarm)
        return verdict(span, limits);
    return raisedLines(warning, limits.warning(), true);
}

// Gives up to two lines, the upper side first. It also serves a warning that was not raised, when
// each side with samples beyond its limit gets a "No warning" line.
QStringList StatisticsTexts::raisedLines(const SpanStatistics &span, const Limits &limits,
                                         bool warning) const
{
    // Each side: its alarm, or what it had within the delay.
    QStringList lines;
    if (span.above.alarm())
        lines << alarmLine(span, span.above, true, limits, warning);
    else if (span.above.samples > 0)
        lines << (warning ? tr("No warning above the upper warning limit: %1, %2")
                          : tr("No alarm above the upper limit: %1, %2"))
                         .arg(beyondText(span, span.above),
                              withinDelayText(limits, false, span.above.excursions, warning));
    if (span.below.alarm())
        lines << alarmLine(span, span.below, false, limits, warning);
    else if (span.below.samples > 0)
        lines << (warning ? tr("No warning below the lower warning limit: %1, %2")
                          : tr("No alarm below the lower limit: %1, %2"))
                         .arg(beyondText(span, span.below),
                              withinDelayText(limits, false, span.below.excursions, warning));
    return lines;
}

QString StatisticsTexts::notJudgedReason(qint64 intervalSecs) const
{
    return tr("the interval is %1").arg(duration(intervalSecs));
}

// A dash, not a zero, when the interval gives no durations: "0 min" would read as never out of
// range.
QString StatisticsTexts::timeOutOfRange(const SpanStatistics &span) const
{
    if (!span.judged())
        return QStringLiteral("\u2013");
    return duration(span.secondsOf(span.above.samples + span.below.samples));
}

// States in words what the judging code does, so a change to the delay, the comparison of shown
// digits or the deviation's divisor must be made here too. By these rules a delay of 25 minutes at
// a 10-minute interval is reached with the third sample beyond.
QString StatisticsTexts::judgementRules()
{
    return tr("Each sample stands for one interval: the time beyond a limit is the number of "
              "samples beyond it times the interval, and the alarm is raised at the sample with "
              "which that time reaches the alarm delay, so a delay of up to one interval acts at "
              "the first sample beyond. A sample is beyond a limit only when the value the table "
              "shows, to 15 significant digits, lies beyond it. The standard deviation divides by the "
              "number of samples.");
}

} // namespace orvandel::stats
