#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace orvandel::app {

// Asks before archived downloads are deleted, and why: Delete is offered
// once a reason is given, which goes into the archive's audit trail.
class DeletionDialog final : public QDialog
{
    Q_OBJECT

public:
    DeletionDialog(const QString &question, QWidget *parent = nullptr);

    QString reason() const;

private:
    QLineEdit *m_reason = nullptr;
    QPushButton *m_delete = nullptr;
};

} // namespace orvandel::app
