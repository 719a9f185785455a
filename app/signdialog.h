#pragma once

#include "archive/signer.h"

#include <QDialog>
#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QFormLayout;
class QPushButton;
class QWidget;

namespace orvandel::app {

// File > Sign…: what the signature means (for an excursion's assessment the
// cause, the action taken and the product's disposition, all three
// required), an optional comment, and the signer's password. Sign is offered
// only for a signature that can be made; what is missing is said beneath.
class SignDialog final : public QDialog
{
    Q_OBJECT

public:
    // `entry` names the archived download signed, as the user knows it.
    SignDialog(qint64 entryId, const QString &entry, QWidget *parent = nullptr);

    // The signature as entered, or none while something is missing;
    // problem() says what.
    std::optional<archive::SignatureRequest> request() const;
    QString problem() const;
    // Read once, when signing; the dialog goes right after.
    QString password() const;

private:
    void createAssessment();
    bool isAssessment() const;
    void check();

    const qint64 m_entryId;
    QComboBox *m_meaning = nullptr;
    QLineEdit *m_cause = nullptr;
    QLineEdit *m_action = nullptr;
    QComboBox *m_disposition = nullptr;
    QLineEdit *m_comment = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_sign = nullptr;
    QFormLayout *m_form = nullptr;
};

} // namespace orvandel::app
