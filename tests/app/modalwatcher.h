#pragma once

#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <vector>

namespace orvandel::app::test {

// What a message box showed when it opened.
struct SeenMessage
{
    QString title;
    QString text;
    Qt::TextFormat textFormat = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality = Qt::NonModal;
};

// Watches for modal message boxes while it lives, notes what each showed and
// answers it with OK, as a user reading it would.
class ModalWatcher final
{
public:
    ModalWatcher();

    const std::vector<SeenMessage> &seen() const { return m_seen; }

private:
    void look();

    QTimer m_timer;
    std::vector<SeenMessage> m_seen;
};

} // namespace orvandel::app::test
