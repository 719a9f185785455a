#include "windowplacement.h"

#include "app/twips.h"

#include <QSettings>

#include <cmath>
#include <utility>

namespace orvandel::app {

namespace {

constexpr WindowPlacement::Edge edges[] = {WindowPlacement::Edge::Left,
                                           WindowPlacement::Edge::Top,
                                           WindowPlacement::Edge::Width,
                                           WindowPlacement::Edge::Height};

float &field(PlacementTwips &placement, WindowPlacement::Edge edge)
{
    switch (edge) {
    case WindowPlacement::Edge::Left:
        return placement.left;
    case WindowPlacement::Edge::Top:
        return placement.top;
    case WindowPlacement::Edge::Width:
        return placement.width;
    case WindowPlacement::Edge::Height:
        break;
    }
    return placement.height;
}

} // namespace

WindowPlacement::WindowPlacement(QSettings &store, const QLocale &locale, Window window)
    : m_store(store), m_locale(locale), m_window(window)
{
    // Grouping would make "6500" read "6,500", which some locales cannot read back.
    m_locale.setNumberOptions(m_locale.numberOptions() | QLocale::OmitGroupSeparator);
}

PlacementTwips WindowPlacement::defaults(Window window)
{
    // The chart opens beside the main window's first place, not over it.
    if (window == Window::Chart)
        return {7700, 1000, 10500, 6500};
    return {1000, 1000, 6500, 6500};
}

QString WindowPlacement::keyOf(Edge edge, Window window)
{
    const QString prefix = window == Window::Chart ? QStringLiteral("Settings/Chart")
                                                   : QStringLiteral("Settings/Main");
    switch (edge) {
    case Edge::Left:
        return prefix + QStringLiteral("Left");
    case Edge::Top:
        return prefix + QStringLiteral("Top");
    case Edge::Width:
        return prefix + QStringLiteral("Width");
    case Edge::Height:
        break;
    }
    return prefix + QStringLiteral("Height");
}

bool WindowPlacement::canTake(Edge edge, float twips)
{
    constexpr double reach = 16777215.0 * twipsPerPixel;
    if (!std::isfinite(twips) || std::abs(double(twips)) > reach)
        return false;
    return edge == Edge::Left || edge == Edge::Top || twips > 0;
}

void WindowPlacement::restore(const std::function<void(Edge, float)> &apply) const
{
    PlacementTwips fallback = defaults(m_window);
    for (const Edge edge : edges) {
        const float defaultValue = field(fallback, edge);
        const QString stored = m_store.value(keyOf(edge, m_window), text(defaultValue)).toString();
        bool ok = false;
        const float value = m_locale.toFloat(stored, &ok);
        apply(edge, ok && canTake(edge, value) ? value : defaultValue);
    }
}

PlacementTwips WindowPlacement::restore() const
{
    PlacementTwips placement;
    restore([&placement](Edge edge, float value) { field(placement, edge) = value; });
    return placement;
}

void WindowPlacement::save(const PlacementTwips &placement)
{
    PlacementTwips values = placement;
    for (const Edge edge : edges)
        m_store.setValue(keyOf(edge, m_window), text(field(values, edge)));
    m_store.sync();
}

QString WindowPlacement::text(float value) const
{
    return m_locale.toString(double(value), 'g', 7);
}

QRect WindowPlacement::keptOnScreen(const QRect &outer, const QList<QRect> &screens,
                                    const QRect &primaryAvailable)
{
    // A window too small to have an area still counts by its corner.
    const QRect probe(outer.topLeft(), outer.size().expandedTo(QSize(1, 1)));
    for (const QRect &screen : screens) {
        if (screen.intersects(probe))
            return outer;
    }
    if (primaryAvailable.isEmpty())
        return outer;

    // Open it where a first start would, as far as it fits.
    const PlacementTwips first = defaults();
    QRect moved(primaryAvailable.topLeft()
                    + QPoint(twipsToPixels(double(first.left)), twipsToPixels(double(first.top))),
                outer.size().boundedTo(primaryAvailable.size()));
    if (moved.right() > primaryAvailable.right())
        moved.moveRight(primaryAvailable.right());
    if (moved.bottom() > primaryAvailable.bottom())
        moved.moveBottom(primaryAvailable.bottom());
    return moved;
}

} // namespace orvandel::app
