/*
 * Checks, over a table of texts and widths, that a number too wide for its cell is cut at the
 * right and ends in an ellipsis.
 */
#include "app/celsiuscelldelegate.h"

#include "tests/support/qtprinters.h"

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace orvandel::app {
namespace {

TEST(CelsiusCellDelegate, ACutNumberKeepsItsSignAndLeadingDigits)
{
    const QFontMetrics metrics(QApplication::font());
    // Widths are measured in the application's font, so the cases hold whatever that font is. The
    // limit is exact: at the width of "-1342…" four digits stay, one pixel less leaves "-134…".
    const struct
    {
        const char *text;
        int width;
        const char *shown;
    } cases[] = {
        {"-134217728", 1000, "-134217728"},
        {"20.5", 1000, "20.5"},
        {"-134217728", metrics.horizontalAdvance(QStringLiteral("-1342…")), "-1342…"},
        {"-134217728", metrics.horizontalAdvance(QStringLiteral("-1342…")) - 1, "-134…"},
        {"134217728", metrics.horizontalAdvance(QStringLiteral("1342…")), "1342…"},
        {"-0.0625", metrics.horizontalAdvance(QStringLiteral("-0.0…")), "-0.0…"},
        // Nothing fits: the sign still shows what kind of number it was.
        {"-134217728", 1, "-…"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CelsiusCellDelegate::shownText(QLatin1String(c.text), metrics, c.width),
                  QString::fromUtf8(c.shown));
    }
}

} // namespace
} // namespace orvandel::app
