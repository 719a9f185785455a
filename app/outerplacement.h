#pragma once

#include "app/twips.h"
#include "app/windowplacement.h"

#include <QCoreApplication>
#include <QRect>

class QSettings;
class QWidget;

namespace orvandel::app {

// Brings a top-level window to its stored outer bounds, frame included, and
// stores them again, by the window's own twips mapping. The main window and
// the chart both use it, so both keep their placement the same way.
class OuterPlacement final
{
    Q_DECLARE_TR_FUNCTIONS(OuterPlacement)

public:
    // `window` and `settings` must outlive this object.
    OuterPlacement(QWidget &window, QSettings &settings, WindowPlacement::Window which,
                   const TwipsScale &scale);

    // Moves and sizes the window where it last stood, or where a first start
    // opens it when its title bar could not be grabbed there; before the
    // window is first shown.
    void restore();

    // Call from the window's show, move and resize events: once the window
    // system tells the frame's size, the outer bounds asked for are applied
    // again with it, once.
    void reapplyOnceFramed();

    // Stores the outer bounds unless the window is minimized. A failed save
    // is said on standard error, where a start from a terminal or a
    // launcher's log shows it; the window goes on all the same.
    void save();

private:
    void apply();
    WindowPlacement::Scale scale() const;
    QString failureText(const QString &reason) const;

    QWidget &m_window;
    QSettings &m_settings;
    const WindowPlacement::Window m_which;
    const TwipsScale m_scale;
    // The outer bounds that the restored placement asks for in pixels. A
    // window system tells the frame's size only once the window is shown;
    // until then the window is sized as if it had none.
    QRect m_requestedOuter;
    bool m_awaitingFrame = false;
};

} // namespace orvandel::app
