#pragma once

#include <QRect>
#include <QtGlobal>

class QFont;

namespace orvandel::app {

// Every measure of a window is designed in twips (1/1440 inch). Like dialog
// units, the mapping to pixels comes from the font the window really has:
// across from its average character width, down from its line height, so the
// whole design grows and shrinks with the font and its controls keep their
// proportions. An average character counts as 84 twips across and a line as
// 195 twips down; at those, each text of the design fits its place together
// with the few pixels of margin that a control draws around it. One mapping
// serves every measure of a window, its stored placement included.
class TwipsScale final
{
public:
    static constexpr double designCharWidth = 84;
    static constexpr double designLineHeight = 195;
    // The design's own pixel, which bounds what a stored value may ask for.
    static constexpr double designTwipsPerPixel = 15;

    // 15 twips a pixel both ways, as at 96 dots an inch whatever the font.
    TwipsScale() = default;
    TwipsScale(double twipsPerPixelAcross, double twipsPerPixelDown);

    // The mapping for `font`: its average character width is taken over the
    // letters A to Z and a to z, its line height is QFontMetricsF::height().
    static TwipsScale forFont(const QFont &font);

    double twipsPerPixelAcross() const { return m_across; }
    double twipsPerPixelDown() const { return m_down; }

    // Rounded to the nearest pixel, halves away from zero, and clamped to
    // what a window coordinate can hold; NaN gives 0.
    int toPixelsAcross(double twips) const { return toPixels(twips, m_across); }
    int toPixelsDown(double twips) const { return toPixels(twips, m_down); }

    // Rounded to whole twips. While a pixel is at least a twip wide (any font
    // below about 170 points) the way back gives the same pixels, so a stored
    // placement never drifts.
    double toTwipsAcross(int pixels) const { return toTwips(pixels, m_across); }
    double toTwipsDown(int pixels) const { return toTwips(pixels, m_down); }

    // A control's place: left and width across, top and height down, each
    // rounded on its own as a designed measure is.
    QRect toPixels(double left, double top, double width, double height) const;

private:
    static int toPixels(double twips, double twipsPerPixel);
    static double toTwips(int pixels, double twipsPerPixel);

    double m_across = designTwipsPerPixel;
    double m_down = designTwipsPerPixel;
};

} // namespace orvandel::app
