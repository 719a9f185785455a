#pragma once

#include <QLabel>

namespace orvandel::app {

// A one-line label that, too narrow for its text, shows the start of it
// ending in "…" rather than cutting it anywhere. text() stays the whole text;
// a tooltip or an accessible name set from it tells the rest.
class ElidingLabel final : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

    // What the label shows at its present width.
    QString shownText() const;

    // As narrow as an ellipsis: the label never widens its window.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRect() const;
};

} // namespace orvandel::app
