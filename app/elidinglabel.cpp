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
    return fontMetrics().elidedText(text(), Qt::ElideRight, textRect().width());
}

QSize ElidingLabel::minimumSizeHint() const
{
    const QMargins frame = contentsMargins();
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
