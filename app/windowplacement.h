#pragma once

#include "app/twips.h"

#include <QList>
#include <QLocale>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QSettings;

namespace orvandel::app {

// A window's outer bounds, frame included, in twips.
struct PlacementTwips final
{
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;

    friend bool operator==(const PlacementTwips &, const PlacementTwips &) = default;
};

// Remembers where a window stood and how large it was, per user, as four
// texts in the store's "Settings" group, under keys named for the window. Each text is a single-precision
// number written with 7 significant digits in the given locale, so the user
// can read and edit it.
class WindowPlacement final
{
public:
    enum class Edge { Left, Top, Width, Height };
    // The key prefix: "Main" or "Chart".
    enum class Window { Main, Chart };
    // Whether bounds come from the store or are the first start's; stored at
    // another scale (a larger font, another screen's dots per inch), the
    // same twips make another size in pixels.
    enum class Origin { Stored, FirstStart, StoredAtOtherScale };

    // `store` must outlive this object.
    explicit WindowPlacement(QSettings &store, const QLocale &locale = QLocale(),
                             Window window = Window::Main);

    static PlacementTwips defaults(Window window = Window::Main);
    static QString keyOf(Edge edge, Window window = Window::Main);
    // What turns twips into the screen's own pixels: the window's font and
    // the screen's device pixel ratio (QT_SCALE_FACTOR, a high-dpi screen).
    struct Scale final
    {
        TwipsScale twips;
        double devicePixelRatio = 1;
    };
    // Beside the four values: the scale they were saved at, as twips per
    // pixel across and down and the device pixel ratio.
    static QString scaleKeyOf(Window window = Window::Main);

    // Whether a window can take `twips` for `edge`: a finite value no farther
    // out, and no larger, than Qt's 16777215 pixels (QWIDGETSIZE_MAX); a width
    // or height must be more than nothing. Positions may be negative, as on a
    // screen left of or above the primary one.
    static bool canTake(Edge edge, float twips);

    // Reads left, top, width and height in that order and hands each value to
    // `apply` as soon as it is read. A value that is missing, that is no
    // number in the locale, or that no window can take (canTake) gives its
    // default; the store keeps it as it is until the next save.
    void restore(const std::function<void(Edge, float)> &apply) const;
    PlacementTwips restore() const;
    // Stored when any of the four values is in the store; otherwise restore()
    // gives the first start's placement. Stored at another scale than
    // `scale` when the store says it was saved at one.
    Origin origin(const std::optional<Scale> &scale = std::nullopt) const;

    // Writes the four values, and the scale they were taken at when given,
    // and has the store write them out. False when that failed; errorString()
    // then says why.
    bool save(const PlacementTwips &placement, const std::optional<Scale> &scale = std::nullopt);
    QString errorString() const { return m_errorString; }

    // The outer bounds in twips of a window whose outer bounds are `outer`
    // in pixels, and the way back, by `scale`.
    static PlacementTwips toTwips(const QRect &outer, const TwipsScale &scale);
    static QRect toPixels(const PlacementTwips &placement, const TwipsScale &scale);

    // The least of a title bar's width that must lie on a screen for the
    // window to be dragged by it.
    static constexpr int grabbableWidth = 48;

    // Where a window with the outer bounds `outer` (pixels) should open. Where
    // its title bar can be grabbed, that is when its top edge lies on one of
    // the screens' `availableAreas` with at least grabbableWidth pixels of its
    // width (all of a narrower one), it stays there, no larger than that
    // area; bounds of the first start, or stored at another scale (`origin`),
    // are moved wholly into it.
    // Otherwise it goes to the primary screen's `primaryAvailable` area,
    // where a first start opens `window` by `scale`, keeping its size where
    // that fits.
    static QRect keptOnScreen(const QRect &outer, const QList<QRect> &availableAreas,
                              const QRect &primaryAvailable, const TwipsScale &scale = {},
                              Window window = Window::Main, Origin origin = Origin::Stored);

private:
    QString text(float value) const;

    QSettings &m_store;
    QLocale m_locale;
    Window m_window;
    QString m_errorString;
};

} // namespace orvandel::app
