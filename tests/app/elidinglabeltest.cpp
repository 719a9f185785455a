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

// A panel too narrow for "Reading samples: 203 of 2,048" once showed
// "Reading samples:…", the count lost; it shows the count instead, and the
// start of that when even the count does not fit. A new text without a short
// form of its own is elided as any other.
TEST(ElidingLabel, ShowsItsShortFormRatherThanLoseWhatMatters)
{
    const QString text = QStringLiteral("Reading samples: 203 of 2,048");
    const QString count = QStringLiteral("203 of 2,048");
    ElidingLabel label;
    label.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label.setText(text);
    label.setShortText(count);
    const QFontMetrics metrics = label.fontMetrics();
    // Room for the count with a little to spare, far short of the whole.
    const int countWidth = metrics.horizontalAdvance(count) + 2 * label.frameWidth()
            + metrics.horizontalAdvance(u'x') + 4;
    ASSERT_LT(countWidth, metrics.horizontalAdvance(text));

    label.resize(metrics.horizontalAdvance(text) + 40, 30);
    EXPECT_EQ(label.shownText(), text);
    label.resize(countWidth, 30);
    EXPECT_EQ(label.shownText(), count);
    EXPECT_EQ(label.text(), text);
    label.resize(30, 30);
    EXPECT_TRUE(label.shownText().endsWith(QStringLiteral("…"))) << label.shownText().toStdString();
    EXPECT_TRUE(count.startsWith(label.shownText().chopped(1))) << label.shownText().toStdString();

    const QString other = QStringLiteral("Waiting for the device to answer…");
    label.setText(other);
    label.resize(countWidth, 30);
    EXPECT_TRUE(other.startsWith(label.shownText().chopped(1))) << label.shownText().toStdString();
}

} // namespace
} // namespace orvandel::app
