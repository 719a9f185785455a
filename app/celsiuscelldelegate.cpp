#include "celsiuscelldelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>

namespace orvandel::app {

QString CelsiusCellDelegate::shownText(const QString &text, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // Cut from the right by hand, one character at a time: the sign and the
    // first digits always stay, as far as anything fits.
    const QString ellipsis = QStringLiteral("…");
    QString shown = text;
    while (shown.size() > 1 && metrics.horizontalAdvance(shown + ellipsis) > width)
        shown.chop(1);
    return shown + ellipsis;
}

void CelsiusCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget *widget = cell.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // The style insets the text this far on each side, and a pixel spare
    // keeps it from clipping the ellipsis.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget);
    cell.text = shownText(cell.text, cell.fontMetrics, textRect.width() - 2 * margin - 1);
    cell.textElideMode = Qt::ElideNone;
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
}

} // namespace orvandel::app
