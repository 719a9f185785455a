#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>

#include <vector>

namespace orvandel::hardening {

// What a message box showed.
struct CaughtMessage
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Notes every message box the moment it is shown and answers it with OK, as
// a user reading it would, so a test can go on at once.
class MessageCatcher final : public QObject
{
public:
    MessageCatcher();
    ~MessageCatcher() override;

    // What was caught since the last call.
    std::vector<CaughtMessage> take();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<CaughtMessage> m_caught;
};

} // namespace orvandel::hardening
