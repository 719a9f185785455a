/*
 * Puts the limits options on a parser and reads them back as overrides for one run. addTo has to
 * run before the parse and read after it; read goes through readBand twice, once for the alarm
 * limits and once for the warning limits, which differ only in the prefix of their option names.
 * Temperatures are turned into degrees Celsius by celsiusOf as they are read. A field stays empty
 * where its option was not given, and LimitsOverride::appliedTo then keeps the stored value there.
 */
#include "limitsoptions.h"

#include "stats/limitssettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>

#include <cmath>
#include <string_view>

namespace orvandel::cli {

namespace {

// A limit typed in `unit`, in degrees Celsius, as the settings would read it back.
std::optional<double> celsiusOf(const QString &text, log::TemperatureUnit unit)
{
    // The C locale takes a point as the decimal separator whatever the user's locale, so the same
    // command line means the same everywhere.
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // "inf" and "nan" can be read as numbers, but neither can serve as a limit.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Goes through the settings' text form and back, so both routes give the same number: 46.4
    // degrees Fahrenheit are 8 degrees Celsius, but the conversion may miss that by a last binary
    // digit.
    return stats::limitFromText(stats::limitText(log::celsiusFromUnit(value, unit)));
}

} // namespace

// Works on its own copy, field by field: an upper limit of 10 over a stored 2 to 8 gives 2 to 10.
// An empty field means "keep", so an override cannot remove a stored limit.
stats::Limits LimitsOverride::appliedTo(stats::Limits stored) const
{
    // Asks whether a value is present, not whether it is zero: a limit of 0 degrees or a delay of
    // 0 minutes replaces the stored one too.
    if (lower)
        stored.lower = lower;
    if (upper)
        stored.upper = upper;
    if (delayMinutes)
        stored.delayMinutes = *delayMinutes;
    if (delayMode)
        stored.delayMode = *delayMode;
    if (warningLower)
        stored.warningLower = warningLower;
    if (warningUpper)
        stored.warningUpper = warningUpper;
    if (warningDelayMinutes)
        stored.warningDelayMinutes = *warningDelayMinutes;
    if (warningDelayMode)
        stored.warningDelayMode = *warningDelayMode;
    return stored;
}

// The names must match those readBand puts together from prefix and name; one that differs would
// read as not given. There are no defaults, as a missing option leaves the stored limit in force.
void LimitsOptions::addTo(QCommandLineParser &parser) const
{
    parser.addOption({name("lower"),
                      tr("For this run, the lower limit in the unit of --unit, with a point (summary "
                         "and report)."),
                      tr("degrees")});
    parser.addOption({name("upper"),
                      tr("For this run, the upper limit in the unit of --unit, with a point (summary "
                         "and report)."),
                      tr("degrees")});
    parser.addOption({name("delay"),
                      tr("For this run, the minutes beyond a limit that raise the alarm."),
                      tr("minutes")});
    parser.addOption({name("delay-mode"),
                      tr("For this run, whether the delay is met by one excursion (consecutive) "
                         "or by all on one side added up (total)."),
                      tr("mode")});
    parser.addOption({name("warn-lower"),
                      tr("For this run, the lower warning limit in the unit of --unit, with a point "
                         "(summary and report)."),
                      tr("degrees")});
    parser.addOption({name("warn-upper"),
                      tr("For this run, the upper warning limit in the unit of --unit, with a point "
                         "(summary and report)."),
                      tr("degrees")});
    parser.addOption({name("warn-delay"),
                      tr("For this run, the minutes beyond a warning limit that raise the warning."),
                      tr("minutes")});
    parser.addOption({name("warn-delay-mode"),
                      tr("For this run, whether the warning delay is met by one excursion "
                         "(consecutive) or by all on one side added up (total)."),
                      tr("mode")});
}

std::optional<QString> LimitsOptions::read(const QCommandLineParser &parser,
                                           LimitsOverride &limits, log::TemperatureUnit unit) const
{
    // Stops at the first problem. Fields read before it stay filled, so `limits` is of use only
    // when nullopt comes back.
    if (auto problem = readBand(parser, QString(), unit, limits.lower, limits.upper, limits.delayMinutes,
                                limits.delayMode))
        return problem;
    return readBand(parser, QStringLiteral("warn-"), unit, limits.warningLower, limits.warningUpper,
                    limits.warningDelayMinutes, limits.warningDelayMode);
}

// Writes through the references only where an option was given and valid; the others are left as
// they came.
std::optional<QString> LimitsOptions::readBand(const QCommandLineParser &parser,
                                               const QString &prefix, log::TemperatureUnit unit,
                                               std::optional<double> &lower,
                                               std::optional<double> &upper,
                                               std::optional<int> &delayMinutes,
                                               std::optional<stats::DelayMode> &delayMode)
{
    // With the prefix "warn-" the two rounds look up "warn-lower" and "warn-upper". The side is
    // compared as a string_view because two char pointers would compare by address, not by text.
    for (const char *side : {"lower", "upper"}) {
        const QString option = prefix + name(side);
        if (!parser.isSet(option))
            continue;
        const QString text = parser.value(option);
        const std::optional<double> celsius = celsiusOf(text, unit);
        if (!celsius)
            return tr("Not a temperature in %1 for --%2: %3").arg(log::unitSymbol(unit), option, text);
        (side == std::string_view("lower") ? lower : upper) = celsius;
    }
    const QString delay = prefix + name("delay");
    if (parser.isSet(delay)) {
        const QString text = parser.value(delay);
        bool ok = false;
        const int minutes = text.toInt(&ok);
        // Whole minutes only: "1.5" and "-5" are refused, 0 is allowed.
        if (!ok || minutes < 0)
            return tr("Not a number of minutes for --%1: %2").arg(delay, text);
        delayMinutes = minutes;
    }
    const QString mode = prefix + name("delay-mode");
    // The words must match exactly, in lower case. The prefix only decides which message an
    // unknown word gets.
    if (parser.isSet(mode)) {
        const QString text = parser.value(mode);
        if (text == u"consecutive")
            delayMode = stats::DelayMode::Consecutive;
        else if (text == u"total")
            delayMode = stats::DelayMode::Total;
        else if (prefix.isEmpty())
            return tr("Unknown delay mode: %1 (consecutive or total)").arg(text);
        else
            return tr("Unknown warning delay mode: %1 (consecutive or total)").arg(text);
    }
    // No problem found, also when none of the band's options was given.
    return std::nullopt;
}

} // namespace orvandel::cli
