#include "app/daytablemodel.h"
#include "app/excursiontablemodel.h"
#include "app/fittingtableview.h"
#include "app/statisticswindow.h"
#include "log/temperaturelog.h"
#include "stats/logstatistics.h"
#include "tests/support/scopeddefaultlocale.h"
#include "tests/support/scopedtimezone.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace orvandel::app {
namespace {

using log::TemperatureUnit;

// 00:00 on 25 October 2025 in Berlin: the next night's hour from 2 to 3 is
// lived twice, and its times are written with their offsets.
constexpr qint64 kStart = 1'761'343'200;

// A short log, ten minutes a sample over three days: an excursion above in
// the repeated hour, a long one below, one above with a peak of many digits.
log::TemperatureLog shortLog()
{
    std::vector<double> celsius(3 * 144);
    for (size_t i = 0; i < celsius.size(); ++i)
        celsius[i] = 5.0 + 0.37 * std::sin(double(i));
    for (size_t i = 162; i < 168; ++i)
        celsius[i] = 9.5;
    for (size_t i = 200; i < 330; ++i)
        celsius[i] = -5.5 - double(i % 7);
    celsius[400] = 12.345678;
    return {kStart, 600, celsius};
}

// A long log, an hour a sample over 3,000 days: an excursion above every
// other day, its peak's digits changing, so more than a thousand of them;
// far beyond the first thousand rows of either table, a day down to -40 °C
// with an excursion of days, wider than any before it.
log::TemperatureLog longLog()
{
    std::vector<double> celsius(3000 * 24);
    for (size_t i = 0; i < celsius.size(); ++i)
        celsius[i] = 5.0 + 0.37 * std::sin(double(i));
    for (size_t day = 0; day < 3000; day += 2) {
        for (size_t i = 0; i < 3; ++i)
            celsius[day * 24 + 10 + i] = 8.5 + double(day % 17) / 10.0 + double(i) / 100.0;
    }
    for (size_t i = 2500 * 24; i < 2503 * 24 + 5; ++i)
        celsius[i] = -40.0 + double(i % 3) / 7.0;
    return {kStart, 3600, celsius};
}

std::vector<int> widthsOf(const QTableView &view)
{
    std::vector<int> widths;
    for (int column = 0; column < view.model()->columnCount(); ++column)
        widths.push_back(view.columnWidth(column));
    return widths;
}

std::vector<int> hintsOf(const QAbstractItemView &view)
{
    // sizeHintForColumn() is public here, protected in QTableView.
    std::vector<int> hints;
    for (int column = 0; column < view.model()->columnCount(); ++column)
        hints.push_back(view.sizeHintForColumn(column));
    return hints;
}

// The widths `fill` gives the window's tables, and their hints, the texts
// fitted as the window does or, with `qtsWay`, as QTableView does.
struct Fitted
{
    std::vector<int> excursions;
    std::vector<int> days;
    std::vector<int> excursionHints;
    std::vector<int> dayHints;

    bool operator==(const Fitted &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Fitted &f)
{
    const auto put = [&out](const char *name, const std::vector<int> &values) {
        out << name << ':';
        for (const int v : values)
            out << ' ' << v;
        out << "; ";
    };
    put("excursions", f.excursions);
    put("days", f.days);
    put("excursion hints", f.excursionHints);
    put("day hints", f.dayHints);
    return out;
}

template<typename Fill>
Fitted fittedBy(StatisticsWindow &window, bool qtsWay, Fill fill)
{
    auto &excursions = dynamic_cast<FittingTableView &>(*window.excursions());
    auto &days = dynamic_cast<FittingTableView &>(*window.days());
    const FittingTableView::ColumnTexts excursionTexts = excursions.columnTexts();
    const FittingTableView::ColumnTexts dayTexts = days.columnTexts();
    EXPECT_TRUE(excursionTexts && dayTexts);
    if (qtsWay) {
        excursions.setColumnTexts({});
        days.setColumnTexts({});
    }
    fill();
    Fitted fitted{widthsOf(excursions), widthsOf(days), hintsOf(excursions), hintsOf(days)};
    excursions.setColumnTexts(excursionTexts);
    days.setColumnTexts(dayTexts);
    return fitted;
}

struct Case
{
    const char *name;
    QLocale locale;
    TemperatureUnit unit;
    bool longLog;
};

// The widths found from a few measured texts are those Qt finds reading a
// thousand rows: hidden and shown, in two locales and both units, a short
// log and one whose widest texts lie beyond the rows Qt reads, and a table
// scrolled far down, where Qt reads the rows around those in sight.
TEST(StatisticsColumns, AreAsWideAsResizeColumnsToContentsMakesThem)
{
    const testsupport::ScopedTimeZone zone("Europe/Berlin");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const Case cases[] = {
            {"short, en_US, °C", english, TemperatureUnit::Celsius, false},
            {"short, de_DE, °F", german, TemperatureUnit::Fahrenheit, false},
            {"long, en_US, °F", english, TemperatureUnit::Fahrenheit, true},
            {"long, de_DE, °C", german, TemperatureUnit::Celsius, true},
    };
    const stats::Limits limits{2.0, 8.0, 30, stats::DelayMode::Consecutive};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::ScopedDefaultLocale locale(c.locale);
        const log::TemperatureLog log = c.longLog ? longLog() : shortLog();
        const stats::LogStatistics statistics(log, limits);
        StatisticsWindow window;
        window.setUnit(c.unit);

        const auto fill = [&] { window.setFigures(statistics, 0, log.size()); };
        EXPECT_EQ(fittedBy(window, true, fill), fittedBy(window, false, fill));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(fittedBy(window, true, fill), fittedBy(window, false, fill));
        // Filled again in the other unit, the window shown.
        window.setUnit(c.unit == TemperatureUnit::Celsius ? TemperatureUnit::Fahrenheit
                                                          : TemperatureUnit::Celsius);
        EXPECT_EQ(fittedBy(window, true, fill), fittedBy(window, false, fill));

        if (!c.longLog)
            continue;
        QTableView &days = *window.days();
        const QAbstractItemModel &model = *days.model();
        ASSERT_EQ(3000, model.rowCount());
        ASSERT_GT(window.excursions()->model()->rowCount(), 1000);
        // The cold day's mean is wider than Qt's fit, which never reads it:
        // the widths are those of the rows read, not of the widest anywhere.
        const int cold = 2501;
        EXPECT_GT(days.sizeHintForIndex(model.index(cold, DayTableModel::Mean)).width(),
                  days.columnWidth(DayTableModel::Mean));
        // Scrolled to it, the rows read lie around it.
        days.scrollTo(model.index(cold, 0), QAbstractItemView::PositionAtTop);
        const auto [first, last] = rowsFittedBy(days);
        EXPECT_LE(first, cold);
        EXPECT_GE(last, cold);
        EXPECT_EQ(1000, last - first + 1);
        const auto fit = [&] { days.resizeColumnsToContents(); };
        EXPECT_EQ(fittedBy(window, true, fit), fittedBy(window, false, fit));
        EXPECT_EQ(days.sizeHintForIndex(model.index(cold, DayTableModel::Mean)).width() + 1,
                  days.columnWidth(DayTableModel::Mean));
    }
}

} // namespace
} // namespace orvandel::app
