/*
 * Polls the application's active modal widget from a 10 ms timer, so that a box can be answered
 * while the code that opened it waits.
 */
#include "modalwatcher.h"

#include <QAbstractButton>
#include <QApplication>

namespace orvandel::app::test {

ModalWatcher::ModalWatcher()
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
    m_timer.start();
}

void ModalWatcher::look()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    // Noted before the answer, since answering closes the box.
    m_seen.push_back({box->windowTitle(), box->text(), box->textFormat(), box->icon(),
                      box->standardButtons(), box->windowModality()});
    if (QAbstractButton *ok = box->button(QMessageBox::Ok))
        ok->click();
    else
        box->reject();
}

} // namespace orvandel::app::test
