/*
 * Checks that TableTexts gives the same texts as log::fullYearDateTimeText and
 * log::temperatureText. Both tests build a TemperatureLog, make one TableTexts per locale and walk
 * the log by index, so whatever it keeps from one sample to the next is exercised too. The display
 * functions are the reference: a change to them moves the expected texts along.
 */
#include "export/tabletexts.h"

#include "log/displaytexts.h"
#include "log/fullyeardates.h"
#include "tests/support/qtprinters.h"
#include "tests/support/scopedtimezone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace orvandel::exporting {
namespace {

using log::TemperatureLog;
using testsupport::ScopedTimeZone;

const QLocale kLocales[] = {
    QLocale(QLocale::English, QLocale::UnitedStates),
    QLocale(QLocale::German, QLocale::Germany),
    QLocale(QLocale::Swedish, QLocale::Sweden), // a minus sign that is not ASCII
    QLocale(QLocale::Arabic, QLocale::Egypt),   // digits that are not ASCII
    QLocale(QLocale::Persian, QLocale::Iran),
    QLocale(QLocale::Chinese, QLocale::China),
};

// The fast texts against the display texts they stand for, sample by
// sample: local times every 997 s over a year and more (every second of the
// day comes round, and the cache's slots are shared), in zones with
// daylight saving and odd offsets.
TEST(TableTexts, TimesAreTheDisplayTextsWithTheirFourDigitYears)
{
    for (const char *zone : {"Europe/Berlin", "Australia/Lord_Howe", "Asia/Kathmandu", "UTC"}) {
        const ScopedTimeZone scoped(zone);
        // Starts at 2030-12-31 23:59:59 UTC, so in UTC the second sample already falls in 2031.
        // 40000 steps of 997 s make 39,880,000 s, about 461 days.
        const TemperatureLog log(1924991999, 997, std::vector<double>(40000, 1.0));
        for (const QLocale &locale : kLocales) {
            SCOPED_TRACE(std::string(zone) + " " + locale.name().toStdString());
            TableTexts texts(log, locale);
            int mismatches = 0;
            // Stops after five mismatches, so one wrong format does not print 40000 failures.
            for (qsizetype i = 0; i < log.size() && mismatches < 5; ++i) {
                const QString expected = log::fullYearDateTimeText(log.localTimeAt(i), locale);
                const QString actual = texts.timeText(i);
                if (actual != expected) {
                    ++mismatches;
                    ADD_FAILURE() << "sample " << i << ": " << actual.toStdString() << " instead of "
                                  << expected.toStdString();
                }
            }
        }
    }
}

TEST(TableTexts, TemperaturesAreTheDisplayTexts)
{
    std::vector<double> celsius = {0.0, -0.0, 0.1 + 0.2, -273.15, 21.5, -3, 1e-5, 1.5e-4, 123456789012345.0,
                                   1234567890123456.0, 1e300, -1e-300, 5e-324,
                                   std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN(), -0.0625, 99999.99999999999};
    // The seed is fixed and the standard defines this engine's sequence, so a failing value comes
    // back on the next run.
    std::mt19937_64 random(14);
    for (int i = 0; i < 3000; ++i) {
        // Exponents from -8 to 15. The remainder becomes an int first, because an unsigned 0 - 8
        // would wrap.
        const double magnitude = std::pow(10.0, int(random() % 24) - 8);
        celsius.push_back((double(random() % 2000001) / 1000000.0 - 1.0) * magnitude);
        // Sixteenths from -256 to 255.9375, which a double holds exactly: a remainder of 4097
        // gives 1 / 16 = 0.0625.
        celsius.push_back(double(qint64(random() % 8192) - 4096) / 16.0);
    }
    const TemperatureLog log(0, 60, celsius);
    for (const QLocale &locale : kLocales) {
        SCOPED_TRACE(locale.name().toStdString());
        TableTexts texts(log, locale);
        int mismatches = 0;
        for (qsizetype i = 0; i < log.size() && mismatches < 5; ++i) {
            const QString expected = log::temperatureText(log.celsiusAt(i), locale);
            const QString actual = QString::fromUtf8(texts.celsius(i));
            // Compares texts, not numbers: NaN is unequal to itself, and 0.0 equals -0.0.
            if (actual != expected) {
                ++mismatches;
                ADD_FAILURE() << log.celsiusAt(i) << ": " << actual.toStdString() << " instead of "
                              << expected.toStdString();
            }
        }
    }
}

} // namespace
} // namespace orvandel::exporting
