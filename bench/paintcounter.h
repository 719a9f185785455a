#pragma once

#include <QEvent>
#include <QObject>

namespace orvandel::bench {

// Counts the paints a widget receives, to tell that a measured run painted.
class PaintCounter final : public QObject
{
public:
    explicit PaintCounter(QObject *parent = nullptr) : QObject(parent) { }

    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_count = 0;
};

} // namespace orvandel::bench
