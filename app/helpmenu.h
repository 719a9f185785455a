#pragma once

#include <QObject>

class QMainWindow;

namespace orvandel::app {

// The window's Help menu, added last to its menu bar: About Orvandel, with
// the version, the licence, that there is no warranty and the libraries the
// program is built on, and About Qt.
class HelpMenu final : public QObject
{
    Q_OBJECT

public:
    explicit HelpMenu(QMainWindow &window);

    static QString aboutText();

private:
    QMainWindow &m_window;
};

} // namespace orvandel::app
