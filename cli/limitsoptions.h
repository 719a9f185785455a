#pragma once

#include "log/temperatureunit.h"
#include "stats/limits.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

class QCommandLineParser;

namespace orvandel::cli {

// The limits given on the command line for one run, each over the stored one.
struct LimitsOverride final
{
    std::optional<double> lower;
    std::optional<double> upper;
    std::optional<int> delayMinutes;
    std::optional<stats::DelayMode> delayMode;
    std::optional<double> warningLower;
    std::optional<double> warningUpper;
    std::optional<int> warningDelayMinutes;
    std::optional<stats::DelayMode> warningDelayMode;

    stats::Limits appliedTo(stats::Limits stored) const;
};

// --lower, --upper, --delay and --delay-mode on a parser, the same with
// --warn- for the warning limits, and their reading.
class LimitsOptions final
{
    Q_DECLARE_TR_FUNCTIONS(LimitsOptions)

public:
    void addTo(QCommandLineParser &parser) const;
    // What the options say, the limits given in `unit`, or the usage error
    // naming the option and its value.
    std::optional<QString> read(const QCommandLineParser &parser, LimitsOverride &limits,
                                log::TemperatureUnit unit = log::TemperatureUnit::Celsius) const;

private:
    static QString name(const char *text) { return QString::fromLatin1(text); }
    // One band's options, named with `prefix` ("" or "warn-").
    static std::optional<QString> readBand(const QCommandLineParser &parser, const QString &prefix,
                                           log::TemperatureUnit unit, std::optional<double> &lower,
                                           std::optional<double> &upper,
                                           std::optional<int> &delayMinutes,
                                           std::optional<stats::DelayMode> &delayMode);
};

} // namespace orvandel::cli
