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
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return stats::limitFromText(stats::limitText(log::celsiusFromUnit(value, unit)));
}

} // namespace

stats::Limits LimitsOverride::appliedTo(stats::Limits stored) const
{
    if (lower)
        stored.lower = lower;
    if (upper)
        stored.upper = upper;
    if (delayMinutes)
        stored.delayMinutes = *delayMinutes;
    if (delayMode)
        stored.delayMode = *delayMode;
    return stored;
}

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
}

std::optional<QString> LimitsOptions::read(const QCommandLineParser &parser,
                                           LimitsOverride &limits, log::TemperatureUnit unit) const
{
    for (const char *side : {"lower", "upper"}) {
        if (!parser.isSet(name(side)))
            continue;
        const QString text = parser.value(name(side));
        const std::optional<double> celsius = celsiusOf(text, unit);
        if (!celsius)
            return tr("Not a temperature in %1 for --%2: %3").arg(log::unitSymbol(unit), name(side), text);
        (side == std::string_view("lower") ? limits.lower : limits.upper) = celsius;
    }
    if (parser.isSet(name("delay"))) {
        const QString text = parser.value(name("delay"));
        bool ok = false;
        const int minutes = text.toInt(&ok);
        if (!ok || minutes < 0)
            return tr("Not a number of minutes for --delay: %1").arg(text);
        limits.delayMinutes = minutes;
    }
    if (parser.isSet(name("delay-mode"))) {
        const QString text = parser.value(name("delay-mode"));
        if (text == u"consecutive")
            limits.delayMode = stats::DelayMode::Consecutive;
        else if (text == u"total")
            limits.delayMode = stats::DelayMode::Total;
        else
            return tr("Unknown delay mode: %1 (consecutive or total)").arg(text);
    }
    return std::nullopt;
}

} // namespace orvandel::cli
