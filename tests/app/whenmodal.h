#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>
#include <utility>

namespace orvandel::app::test {

// Runs `act` on the first modal widget of type Dialog that opens while the
// object lives, once.
template<typename Dialog>
class WhenModal final
{
public:
    explicit WhenModal(std::function<void(Dialog &)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_timer.stop();
            m_seen = true;
            m_act(*dialog);
        });
        m_timer.start();
    }

    bool seen() const { return m_seen; }

private:
    std::function<void(Dialog &)> m_act;
    QTimer m_timer;
    bool m_seen = false;
};

} // namespace orvandel::app::test
