/*
 * Turns a stored placement in twips into pixel bounds for the whole window frame, and turns the
 * current frame back into twips when saving. restore() builds the wanted rectangle in
 * m_requestedOuter, corrects it to fit the screens and applies it while the frame's size may still
 * be unknown. It then sets m_awaitingFrame, and reapplyOnceFramed() applies the same rectangle
 * once more when a frame appears. save() works from the window's actual frame, not from
 * m_requestedOuter.
 */
#include "outerplacement.h"

#include <QDir>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <cstdio>

namespace orvandel::app {

OuterPlacement::OuterPlacement(QWidget &window, QSettings &settings,
                               WindowPlacement::Window which, const TwipsScale &scale)
    : m_window(window), m_settings(settings), m_which(which), m_scale(scale)
{
}

void OuterPlacement::restore()
{
    // Starts from the present bounds, so an edge the placement does not deliver keeps its current
    // value.
    m_requestedOuter = m_window.frameGeometry();
    const WindowPlacement placement(m_settings, QLocale(), m_which);
    const WindowPlacement::Origin origin = placement.origin(scale());
    placement.restore([this](WindowPlacement::Edge edge, float twips) {
            // moveLeft() and moveTop() keep the size, while setWidth() and setHeight() keep the
            // top left corner, so each edge can be set without disturbing the others.
            switch (edge) {
            case WindowPlacement::Edge::Left:
                m_requestedOuter.moveLeft(m_scale.toPixelsAcross(double(twips)));
                break;
            case WindowPlacement::Edge::Top:
                m_requestedOuter.moveTop(m_scale.toPixelsDown(double(twips)));
                break;
            case WindowPlacement::Edge::Width:
                m_requestedOuter.setWidth(m_scale.toPixelsAcross(double(twips)));
                break;
            case WindowPlacement::Edge::Height:
                m_requestedOuter.setHeight(m_scale.toPixelsDown(double(twips)));
                break;
            }
            apply();
        });

    QList<QRect> availableAreas;
    for (const QScreen *screen : QGuiApplication::screens())
        availableAreas << screen->availableGeometry();
    // Without a primary screen an empty rectangle is passed on.
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QRect onScreen = WindowPlacement::keptOnScreen(
        m_requestedOuter, availableAreas, primary ? primary->availableGeometry() : QRect(), m_scale,
        m_which, origin);
    if (onScreen != m_requestedOuter) {
        m_requestedOuter = onScreen;
        apply();
    }
    m_awaitingFrame = true;
}

WindowPlacement::Scale OuterPlacement::scale() const
{
    return {m_scale, m_window.devicePixelRatioF()};
}

void OuterPlacement::apply()
{
    // Frame size as far as it is known: nothing before the window is shown.
    const QRect frame = m_window.frameGeometry();
    const QRect client = m_window.geometry();
    // For example, a frame at 100,100 of 816x639 around a client at 108,131 of 800x600 gives
    // margins 8, 31, 8 and 8. A requested outer size of 816x639 then becomes a client size of
    // 800x600. Bounds smaller than the margins would give a negative size, so it is held at zero
    // or more.
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    m_window.resize(m_requestedOuter.size().shrunkBy(margins).expandedTo(QSize(0, 0)));
    // For a window, move() places the frame's corner, not the client's.
    m_window.move(m_requestedOuter.topLeft());
}

void OuterPlacement::reapplyOnceFramed()
{
    // A maximized, minimized or full-screen window leaves the flag set, so the bounds are still
    // applied at a later event in the normal state.
    if (!m_awaitingFrame || !m_window.isVisible()
        || m_window.windowState() != Qt::WindowNoState)
        return;
    const QRect frame = m_window.frameGeometry();
    if (frame == m_window.geometry())
        return; // no frame yet, or none at all
    // Cleared before apply(), whose resize and move can raise the very events that call this
    // method.
    m_awaitingFrame = false;
    if (frame != m_requestedOuter)
        apply();
}

void OuterPlacement::save()
{
    // Leaves the placement stored earlier untouched.
    if (m_window.isMinimized())
        return;
    WindowPlacement placement(m_settings, QLocale(), m_which);
    if (placement.save(WindowPlacement::toTwips(m_window.frameGeometry(), m_scale), scale()))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(failureText(placement.errorString())));
    std::fflush(stderr);
}

QString OuterPlacement::failureText(const QString &reason) const
{
    const QString file = QDir::toNativeSeparators(m_settings.fileName());
    // Both windows share one file: the line says whose placement was lost.
    if (m_which == WindowPlacement::Window::Chart)
        return tr("The chart's placement could not be saved to %1: %2").arg(file, reason);
    return tr("The window's placement could not be saved to %1: %2").arg(file, reason);
}

} // namespace orvandel::app
