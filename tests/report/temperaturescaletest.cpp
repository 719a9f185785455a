// The report chart's temperature axis for values of any size: a few distinct
// ticks, all within the span, and the span holding the values.

#include "report/temperaturescale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvandel::report {
namespace {

// Runs each pair through one constructor and then checks span, fractions and ticks together, since
// the ticks are only useful if they lie inside a span that also holds the values.
TEST(TemperatureScaleTest, AFewDistinctTicksForAnyFiniteValues)
{
    constexpr double most = std::numeric_limits<double>::max();
    constexpr double tiniest = std::numeric_limits<double>::denorm_min();
    struct Case
    {
        double least;
        double greatest;
    };
    // Equal pairs have no width of their own, so the scale has to widen them. At -3e18
    // neighbouring doubles are 512 apart, so moving an end by half a degree would round back to
    // the same value.
    const Case cases[] = {
            {2.0, 8.0},        {-40.5, 85.25},    {5.0, 5.0},         {4.5e15, 4.5e15},
            {4.5e15, 4.6e15},  {1e300, 1e300},    {-1e300, 1e300},    {-most, most},
            {most, most},      {-most, -most},    {tiniest, tiniest}, {-tiniest, tiniest},
            {1e-300, 2e-300},  {0.0, 0.0},        {-3e18, -3e18},     {-1e-9, 1e-9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.least << " to " << c.greatest);
        const TemperatureScale scale(c.least, c.greatest);
        EXPECT_LE(scale.low(), c.least);
        EXPECT_GE(scale.high(), c.greatest);
        EXPECT_LT(scale.low(), scale.high());
        // Each end is halved before subtracting because high minus low overflows to infinity for
        // the widest pair. A bound of 0.25 on the halves means a span at least half a degree wide,
        // even for 5.0 to 5.0.
        EXPECT_GE(scale.high() / 2 - scale.low() / 2, 0.5 / 2);
        EXPECT_TRUE(std::isfinite(scale.fraction(c.least)));
        EXPECT_GE(scale.fraction(c.least), 0.0);
        EXPECT_LE(scale.fraction(c.greatest), 1.0);
        // A wrong count ends the whole test here, so later pairs are not tried.
        ASSERT_GE(scale.ticks().size(), 2u);
        ASSERT_LE(scale.ticks().size(), 7u);
        for (size_t k = 0; k < scale.ticks().size(); ++k) {
            EXPECT_GE(scale.ticks()[k], scale.low());
            EXPECT_LE(scale.ticks()[k], scale.high());
            if (k > 0) {
                EXPECT_LT(scale.ticks()[k - 1], scale.ticks()[k]);
                // Ticks can differ as doubles and still print alike when the label has too few
                // digits, so neighbours are compared as text too.
                EXPECT_NE(scale.label(scale.ticks()[k - 1], QLocale::c()),
                          scale.label(scale.ticks()[k], QLocale::c()));
            }
        }
    }
}

TEST(TemperatureScaleTest, RoundFiguresInTheLocale)
{
    const TemperatureScale fridge(2.0, 8.0);
    QStringList labels;
    for (const double tick : fridge.ticks())
        labels << fridge.label(tick, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(labels, (QStringList{QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("6"),
                                   QStringLiteral("8")}));

    // Half a degree around a steady value, in tenths, and no "-0,0".
    const TemperatureScale steady(0.0, 0.0);
    labels.clear();
    for (const double tick : steady.ticks())
        labels << steady.label(tick, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(labels, (QStringList{QStringLiteral("-0,4"), QStringLiteral("-0,2"), QStringLiteral("0,0"),
                                   QStringLiteral("0,2"), QStringLiteral("0,4")}));

    // Beyond a million, with an exponent and as many digits as tell the ticks apart.
    const TemperatureScale hot(4.5e15, 4.5e15);
    // Calling front() on an empty list is undefined, so this must stop the test first.
    ASSERT_FALSE(hot.ticks().empty());
    EXPECT_TRUE(hot.label(hot.ticks().front(), QLocale::c()).contains(u'e'))
            << hot.label(hot.ticks().front(), QLocale::c()).toStdString();
}

TEST(TemperatureScaleTest, NoTicksForValuesThatAreNotFinite)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(TemperatureScale(0.0, infinity).ticks().empty());
    EXPECT_TRUE(TemperatureScale(-infinity, 0.0).ticks().empty());
    // NaN compares false with everything, so an ordering check such as least > greatest would not
    // catch it.
    EXPECT_TRUE(TemperatureScale(nan, nan).ticks().empty());
    // Both values are finite here, but reversed ends also give no ticks.
    EXPECT_TRUE(TemperatureScale(3.0, 1.0).ticks().empty());
}

} // namespace
} // namespace orvandel::report
