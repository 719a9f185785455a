/*
 * Builds the form for one signature and turns what is entered into a SignatureRequest. Everything
 * hangs on problem(), which names the first thing missing: check() runs it after each change that
 * can matter, to show the text and enable Sign, and request() runs it again before giving anything
 * out. The password stays out of the request and is fetched separately through password().
 */
#include "signdialog.h"

#include "archive/signature.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <initializer_list>

namespace orvandel::app {

namespace {

using archive::Disposition;
using archive::Meaning;

QLineEdit *field(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

SignDialog::SignDialog(qint64 entryId, const QString &entry, QWidget *parent)
    : QDialog(parent), m_entryId(entryId)
{
    setObjectName(QStringLiteral("signDialog"));
    setWindowTitle(tr("Sign"));

    auto *signing = new QLabel(tr("Signing %1").arg(entry), this);
    // Plain text, so that a name holding markup characters is shown as it stands instead of being
    // read as rich text.
    signing->setTextFormat(Qt::PlainText);
    signing->setWordWrap(true);
    m_meaning = new QComboBox(this);
    m_meaning->setObjectName(QStringLiteral("signMeaning"));
    // The enum value travels as the item's data, so isAssessment() and request() don't depend on
    // the order or the translated text of the items. The first item added becomes current, so the
    // dialog opens on Reviewed.
    for (const Meaning meaning : {Meaning::Reviewed, Meaning::Approved, Meaning::Assessed})
        m_meaning->addItem(archive::SignatureText::meaning(meaning), int(meaning));

    createAssessment();
    m_comment = field(this, "signComment");
    m_comment->setPlaceholderText(tr("Optional"));
    m_password = field(this, "signPassword");
    m_password->setEchoMode(QLineEdit::Password);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("signProblem"));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);

    auto *form = new QFormLayout(this);
    m_form = form;
    form->addRow(signing);
    form->addRow(tr("&Meaning:"), m_meaning);
    // In the dialog's own form, so that their labels line up with the rest.
    form->addRow(tr("Ca&use:"), m_cause);
    form->addRow(tr("&Action taken:"), m_action);
    form->addRow(tr("&Disposition:"), m_disposition);
    form->addRow(tr("C&omment:"), m_comment);
    form->addRow(tr("&Password:"), m_password);
    form->addRow(m_problem);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_sign = buttons->addButton(tr("&Sign"), QDialogButtonBox::AcceptRole);
    m_sign->setObjectName(QStringLiteral("cmdSign"));
    // Return then presses Sign, though only while check() leaves it enabled.
    m_sign->setDefault(true);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_meaning, &QComboBox::currentIndexChanged, this, &SignDialog::check);
    connect(m_disposition, &QComboBox::currentIndexChanged, this, &SignDialog::check);
    // The comment field is left out: it is optional, so its text cannot change what problem()
    // says.
    for (QLineEdit *edit : {m_cause, m_action, m_password})
        connect(edit, &QLineEdit::textChanged, this, &SignDialog::check);
    m_meaning->setFocus();
    // Sets the first state: assessment rows hidden, the missing password named and Sign disabled.
    // It has to come last, since check() uses the form, the problem label and the Sign button.
    check();
}

// The assessment's fields, shown for an assessment alone.
void SignDialog::createAssessment()
{
    m_cause = field(this, "signCause");
    m_action = field(this, "signAction");
    m_disposition = new QComboBox(this);
    m_disposition->setObjectName(QStringLiteral("signDisposition"));
    // None chosen at first: the disposition is a decision, never a default.
    m_disposition->addItem(QString());
    for (const Disposition disposition : {Disposition::Released, Disposition::Quarantined,
                                          Disposition::Discarded, Disposition::NotAffected})
        m_disposition->addItem(archive::SignatureText::disposition(disposition), int(disposition));
}

bool SignDialog::isAssessment() const
{
    return Meaning(m_meaning->currentData().toInt()) == Meaning::Assessed;
}

QString SignDialog::problem() const
{
    // The order of these tests is the order of the rows, so the message leads the user down the
    // form. Causes and actions made only of spaces count as empty, as request() trims them too.
    if (isAssessment()) {
        if (m_cause->text().trimmed().isEmpty())
            return tr("An excursion's assessment needs its cause.");
        if (m_action->text().trimmed().isEmpty())
            return tr("An excursion's assessment needs the action taken.");
        // Index 0 is the blank item put in first, and -1 would mean no current item; neither is a
        // decision.
        if (m_disposition->currentIndex() <= 0)
            return tr("An excursion's assessment needs the product's disposition.");
    }
    // Not trimmed, unlike the other fields: spaces may be part of a password.
    if (m_password->text().isEmpty())
        return tr("Signing needs your password.");
    return QString();
}

std::optional<archive::SignatureRequest> SignDialog::request() const
{
    if (!problem().isEmpty())
        return std::nullopt;
    archive::SignatureRequest request;
    request.entryId = m_entryId;
    request.meaning = Meaning(m_meaning->currentData().toInt());
    // The fields keep their text when the meaning is changed away from an assessment, so they are
    // taken over only while they apply. A cause typed before switching to Approved does not reach
    // the request.
    if (isAssessment()) {
        request.assessment = archive::Assessment{m_cause->text().trimmed(), m_action->text().trimmed(),
                                                 Disposition(m_disposition->currentData().toInt())};
    }
    request.comment = m_comment->text().trimmed();
    return request;
}

QString SignDialog::password() const
{
    return m_password->text();
}

void SignDialog::check()
{
    // The list's type is spelled out because line edits and a combo box share no type that could
    // be deduced. Hiding the row takes its label along, which hiding the field alone would not.
    for (QWidget *field : std::initializer_list<QWidget *>{m_cause, m_action, m_disposition})
        m_form->setRowVisible(field, isAssessment());
    const QString text = problem();
    m_problem->setText(text);
    m_problem->setVisible(!text.isEmpty());
    m_sign->setEnabled(text.isEmpty());
}

} // namespace orvandel::app
