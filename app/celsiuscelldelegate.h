#pragma once

#include <QStyledItemDelegate>

class QFontMetrics;

namespace orvandel::app {

// Draws a temperature too wide for its cell as the start of its number, the
// sign and the leading digits, ending in "…", so a cut number can never read
// as another one.
class CelsiusCellDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // What a cell `width` pixels wide for its text shows of `text`.
    static QString shownText(const QString &text, const QFontMetrics &metrics, int width);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace orvandel::app
