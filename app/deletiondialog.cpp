/*
 * Builds a question with a field for the reason, and lets the user confirm only while that field
 * holds more than spaces. reason() serves both as the test that enables the button and as the text
 * a caller reads afterwards.
 */
#include "deletiondialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orvandel::app {

DeletionDialog::DeletionDialog(const QString &question, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgConfirmDelete"));
    setWindowTitle(tr("Delete from Archive"));
    auto *asked = new QLabel(question, this);
    asked->setObjectName(QStringLiteral("lblQuestion"));
    asked->setTextFormat(Qt::PlainText);
    asked->setWordWrap(true);
    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("txtReason"));
    m_reason->setPlaceholderText(tr("Required: kept in the archive's audit trail"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_delete = buttons->addButton(tr("&Delete"), QDialogButtonBox::AcceptRole);
    m_delete->setObjectName(QStringLiteral("cmdConfirmDelete"));
    // textChanged comes only with an edit, so the button must start out matching the empty field.
    m_delete->setEnabled(false);
    // Nothing goes by a stray Enter.
    m_delete->setAutoDefault(false);
    // Enter in the reason field presses the default button, so it cancels even after a reason is
    // typed.
    buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_reason, &QLineEdit::textChanged, this,
            [this] { m_delete->setEnabled(!reason().isEmpty()); });

    auto *form = new QFormLayout(this);
    form->addRow(asked);
    form->addRow(tr("&Reason:"), m_reason);
    form->addRow(buttons);
    m_reason->setFocus();
}

QString DeletionDialog::reason() const
{
    // Trimming makes a reason of spaces alone count as empty.
    return m_reason->text().trimmed();
}

} // namespace orvandel::app
