/*
 * Filters the whole application's events, records each message box at its Show event and queues
 * the answer for later; it needs a QApplication that outlives it.
 */
#include "messagecatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>

#include <utility>

namespace orvandel::hardening {

MessageCatcher::MessageCatcher()
{
    qApp->installEventFilter(this);
}

MessageCatcher::~MessageCatcher()
{
    qApp->removeEventFilter(this);
}

std::vector<CaughtMessage> MessageCatcher::take()
{
    return std::exchange(m_caught, {});
}

bool MessageCatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show)
        return false;
    auto *box = qobject_cast<QMessageBox *>(watched);
    if (!box)
        return false;
    // Copied now, since the box may be gone when take() is called.
    m_caught.push_back({box->windowTitle(), box->text(), box->icon()});
    // Answered once its own event loop runs, as a click would be.
    QMetaObject::invokeMethod(
        box,
        [box = QPointer<QMessageBox>(box)] {
            if (!box)
                return;
            // A box without an OK button is rejected instead, so its exec() returns too.
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        },
        Qt::QueuedConnection);
    // The event passes on, so the box still appears.
    return false;
}

} // namespace orvandel::hardening
