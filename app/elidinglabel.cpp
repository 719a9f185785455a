/*
 * Draws a label's text on one line, cut to the width there is. paintEvent() asks shownText() anew
 * at each paint, and that measures against the same textRect() the text is drawn in, so a resize
 * leaves nothing to update. Only the short form and the text it was given for are stored.
 */
#include "elidinglabel.h"

#include <QPainter>
#include <QStyle>

namespace orvandel::app {

QRect ElidingLabel::textRect() const
{
    // The inset a framed QLabel gives its text.
    const int inset = frameWidth() > 0 && indent() < 0 ? fontMetrics().horizontalAdvance(u'x') / 2
                                                       : qMax(indent(), 0);
    return contentsRect().adjusted(inset, 0, -inset, 0);
}

QString ElidingLabel::shownText() const
{
    const int width = textRect().width();
    const QString whole = fontMetrics().elidedText(text(), Qt::ElideRight, width);
    // The short form counts only while text() is still what it was at setShortText(), so set the
    // text first and its short form after.
    if (whole == text() || m_shortText.isEmpty() || m_shortTextOf != text())
        return whole;
    return fontMetrics().elidedText(m_shortText, Qt::ElideRight, width);
}

void ElidingLabel::setShortText(const QString &shortText)
{
    if (shortText == m_shortText && text() == m_shortTextOf)
        return;
    m_shortText = shortText;
    m_shortTextOf = text();
    update();
}

QSize ElidingLabel::minimumSizeHint() const
{
    const QMargins frame = contentsMargins();
    // Besides the ellipsis this leaves room for the half "x" that textRect() takes from each side
    // of a framed label.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + frame.left() + frame.right()
                    + 2 * (frameWidth() > 0 ? fontMetrics().horizontalAdvance(u'x') / 2 : 0),
            QLabel::minimumSizeHint().height()};
}

void ElidingLabel::paintEvent(QPaintEvent *event)
{
    // The frame as a label draws it, the text by hand.
    QFrame::paintEvent(event);
    QPainter painter(this);
    style()->drawItemText(&painter, textRect(), int(alignment()) | Qt::TextSingleLine, palette(),
                          isEnabled(), shownText(), foregroundRole());
}

} // namespace orvandel::app
