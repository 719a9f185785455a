/*
 * Shows a logger's address as fixed text above two edit fields filled with its present name and
 * location, and hands back what was typed. The caller runs the dialog and reads logger() once it
 * was accepted; nothing is stored here.
 */
#include "loggernamedialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace orvandel::app {

LoggerNameDialog::LoggerNameDialog(const archive::LoggerName &logger, QWidget *parent)
    : QDialog(parent), m_address(logger.address)
{
    setObjectName(QStringLiteral("dlgLoggerName"));
    setWindowTitle(tr("Name Logger"));

    // The address comes from the device: shown as plain text only.
    auto *address = new QLabel(logger.address, this);
    address->setObjectName(QStringLiteral("lblAddress"));
    address->setTextFormat(Qt::PlainText);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_name = new QLineEdit(logger.name, this);
    m_name->setObjectName(QStringLiteral("txtName"));
    m_name->setPlaceholderText(tr("Vaccine fridge 1"));
    m_location = new QLineEdit(logger.location, this);
    m_location->setObjectName(QStringLiteral("txtLocation"));
    m_location->setPlaceholderText(tr("Back room"));

    auto *form = new QFormLayout(this);
    form->addRow(tr("Address:"), address);
    form->addRow(tr("&Name:"), m_name);
    form->addRow(tr("&Location:"), m_location);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_name->setFocus();
    // With the old name focused and selected, the first key typed replaces it.
    m_name->selectAll();
}

archive::LoggerName LoggerNameDialog::logger() const
{
    // Blanks at the ends are dropped: "  Fridge 2 " gives "Fridge 2", and blanks alone give an
    // empty text, which LoggerNaming::said() takes as no name.
    return {m_address, m_name->text().trimmed(), m_location->text().trimmed()};
}

} // namespace orvandel::app
