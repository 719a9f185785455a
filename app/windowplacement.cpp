#include "windowplacement.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QStringList>
#include <QSettings>

#include <algorithm>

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
    // The chart opens beside the main window's first place, not over it, as
    // large as it, so the two fit side by side on a screen 1280 pixels wide.
    if (window == Window::Chart)
        return {7700, 1000, 6500, 6500};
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

QString WindowPlacement::scaleKeyOf(Window window)
{
    return window == Window::Chart ? QStringLiteral("Settings/ChartScale")
                                   : QStringLiteral("Settings/MainScale");
}

namespace {

// Twips per pixel across and down and the device pixel ratio, in the C
// locale: no user edits it.
QString scaleText(const WindowPlacement::Scale &scale)
{
    const QLocale c = QLocale::c();
    return QStringLiteral("%1 %2 %3")
            .arg(c.toString(scale.twips.twipsPerPixelAcross(), 'g', 7),
                 c.toString(scale.twips.twipsPerPixelDown(), 'g', 7),
                 c.toString(scale.devicePixelRatio, 'g', 7));
}

bool sameScale(const QString &stored, const WindowPlacement::Scale &scale)
{
    const QStringList parts = stored.split(u' ', Qt::SkipEmptyParts);
    const double wanted[] = {scale.twips.twipsPerPixelAcross(), scale.twips.twipsPerPixelDown(),
                             scale.devicePixelRatio};
    if (parts.size() != 3)
        return true; // unreadable: judged as before scales were kept
    for (int k = 0; k < 3; ++k) {
        bool ok = false;
        const double value = QLocale::c().toDouble(parts[k], &ok);
        if (!ok)
            return true;
        // Within a hundredth: a font's metrics may differ in the last digits.
        if (std::abs(value - wanted[k]) > 0.01 * std::abs(wanted[k]))
            return false;
    }
    return true;
}

} // namespace

bool WindowPlacement::canTake(Edge edge, float twips)
{
    constexpr double reach = 16777215.0 * TwipsScale::designTwipsPerPixel;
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

bool WindowPlacement::save(const PlacementTwips &placement, const std::optional<Scale> &scale)
{
    PlacementTwips values = placement;
    for (const Edge edge : edges)
        m_store.setValue(keyOf(edge, m_window), text(field(values, edge)));
    if (scale)
        m_store.setValue(scaleKeyOf(m_window), scaleText(*scale));
    m_store.sync();
    switch (m_store.status()) {
    case QSettings::NoError:
        m_errorString.clear();
        return true;
    case QSettings::FormatError:
        m_errorString = QCoreApplication::translate("WindowPlacement", "the file is not in a form that can be read");
        return false;
    case QSettings::AccessError:
        break;
    }
    // The store says only that it could not write; trying as it does, in the
    // same folder, tells why (no such folder, no permission, disk full).
    QSaveFile probe(m_store.fileName());
    if (!probe.open(QIODevice::WriteOnly)) {
        m_errorString = probe.errorString();
    } else {
        probe.cancelWriting();
        m_errorString = QCoreApplication::translate("WindowPlacement", "the file could not be written");
    }
    return false;
}

PlacementTwips WindowPlacement::toTwips(const QRect &outer, const TwipsScale &scale)
{
    return {float(scale.toTwipsAcross(outer.left())), float(scale.toTwipsDown(outer.top())),
            float(scale.toTwipsAcross(outer.width())), float(scale.toTwipsDown(outer.height()))};
}

QRect WindowPlacement::toPixels(const PlacementTwips &placement, const TwipsScale &scale)
{
    return scale.toPixels(double(placement.left), double(placement.top), double(placement.width),
                          double(placement.height));
}

QString WindowPlacement::text(float value) const
{
    return m_locale.toString(double(value), 'g', 7);
}

WindowPlacement::Origin WindowPlacement::origin(const std::optional<Scale> &scale) const
{
    for (const Edge edge : edges) {
        if (!m_store.contains(keyOf(edge, m_window)))
            continue;
        if (scale && m_store.contains(scaleKeyOf(m_window))
            && !sameScale(m_store.value(scaleKeyOf(m_window)).toString(), *scale))
            return Origin::StoredAtOtherScale;
        return Origin::Stored;
    }
    return Origin::FirstStart;
}

namespace {

// `bounds` moved, as little as it takes, to lie within `area`, which it fits.
QRect movedInto(QRect bounds, const QRect &area)
{
    if (bounds.right() > area.right())
        bounds.moveRight(area.right());
    if (bounds.bottom() > area.bottom())
        bounds.moveBottom(area.bottom());
    if (bounds.left() < area.left())
        bounds.moveLeft(area.left());
    if (bounds.top() < area.top())
        bounds.moveTop(area.top());
    return bounds;
}

} // namespace

QRect WindowPlacement::keptOnScreen(const QRect &outer, const QList<QRect> &availableAreas,
                                    const QRect &primaryAvailable, const TwipsScale &scale,
                                    Window window, Origin origin)
{
    // A window too small to have a width still counts by its corner.
    const QRect probe(outer.topLeft(), outer.size().expandedTo(QSize(1, 1)));
    const int needed = std::min(probe.width(), grabbableWidth);
    for (const QRect &area : availableAreas) {
        const int across =
            std::min(probe.right(), area.right()) - std::max(probe.left(), area.left()) + 1;
        if (probe.top() >= area.top() && probe.top() <= area.bottom() && across >= needed) {
            // Larger than the screen, its edges and status bar would be out of reach.
            const QRect kept(outer.topLeft(), outer.size().boundedTo(area.size()));
            // Shrunk from its left, a window that reached far left could miss the screen.
            const int keptAcross =
                std::min(kept.right(), area.right()) - std::max(kept.left(), area.left()) + 1;
            const bool grabbable = keptAcross >= std::min(needed, std::max(kept.width(), 1));
            return origin == Origin::Stored && grabbable ? kept : movedInto(kept, area);
        }
    }
    if (primaryAvailable.isEmpty())
        return outer;

    // Open it where a first start would, as far as it fits.
    // The chart's own first place, so it does not land on the main window.
    const PlacementTwips first = defaults(window);
    const QRect moved(primaryAvailable.topLeft()
                          + QPoint(scale.toPixelsAcross(double(first.left)),
                                   scale.toPixelsDown(double(first.top))),
                      outer.size().boundedTo(primaryAvailable.size()));
    return movedInto(moved, primaryAvailable);
}

} // namespace orvandel::app
