/*
 * Tests a log's sample count first, then its temperatures in order, and returns translated words
 * for the first failure, or an empty string.
 */
#include "plausibility.h"

#include "temperaturelog.h"

#include <QCoreApplication>

#include <cmath>
#include <vector>

namespace orvandel::log {

namespace {

// The context translators find this file's texts under.
class Text final
{
    Q_DECLARE_TR_FUNCTIONS(Plausibility)
};

} // namespace

bool isPlausibleCelsius(double celsius)
{
    // NaN and both infinities fail; any finite figure passes.
    return std::isfinite(celsius);
}

bool isPlausibleSampleCount(qint64 count)
{
    // Zero passes; the upper bound is the vector type's own limit.
    return count >= 0 && quint64(count) <= quint64(std::vector<double>().max_size());
}

QString tooManySamplesText(qint64 count)
{
    return Text::tr("The log's %1 samples do not fit in the memory available.").arg(count);
}

QString implausibility(const TemperatureLog &log)
{
    if (!isPlausibleSampleCount(log.size()))
        return tooManySamplesText(log.size());
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (!isPlausibleCelsius(log.celsiusAt(i))) {
            // Index 0 is reported as sample 1.
            return Text::tr("sample %1 is not a finite temperature: %2")
                    .arg(i + 1)
                    .arg(QString::number(log.celsiusAt(i)));
        }
    }
    return {};
}

} // namespace orvandel::log
