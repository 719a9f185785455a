#pragma once

#include <QLabel>

namespace orvandel::app {

// A one-line label that, too narrow for its text, shows a shorter form of it
// when it has one, and else the start of it ending in "…" rather than
// cutting it anywhere. text() stays the whole text; a tooltip or an
// accessible name set from it tells the rest.
class ElidingLabel final : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

    // What the label shows at its present width.
    QString shownText() const;

    // A shorter form of the present text that keeps what matters most in it,
    // such as a count, shown in its place when the text does not fit (and
    // itself ending in "…" when that does not fit either). Forgotten once
    // the text changes.
    void setShortText(const QString &shortText);

    // As narrow as an ellipsis: the label never widens its window.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRect() const;

    QString m_shortText;
    // The text the short form stands for.
    QString m_shortTextOf;
};

} // namespace orvandel::app
