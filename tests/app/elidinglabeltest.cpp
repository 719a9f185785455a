#include "app/elidinglabel.h"

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace orvandel::app {
namespace {

TEST(ElidingLabel, ShowsItsTextWholeOrItsStartEndingInAnEllipsis)
{
    const QString text = QStringLiteral("Waiting for the device to answer…");
    ElidingLabel label;
    label.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label.setText(text);
    const int whole = label.fontMetrics().horizontalAdvance(text);
    for (const int width : {whole + 40, whole / 2, 30}) {
        SCOPED_TRACE(width);
        label.resize(width, 30);
        const QString shown = label.shownText();
        EXPECT_EQ(label.text(), text);
        if (shown != text) {
            EXPECT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
            EXPECT_TRUE(text.startsWith(shown.chopped(1))) << shown.toStdString();
        }
        EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), width);
    }
    label.resize(whole + 40, 30);
    EXPECT_EQ(label.shownText(), text);
    label.resize(whole / 2, 30);
    EXPECT_NE(label.shownText(), text);
    // It asks for no more room than an ellipsis, so it never widens a window.
    EXPECT_LT(label.minimumSizeHint().width(), 30);
}

} // namespace
} // namespace orvandel::app
