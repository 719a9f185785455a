/*
 * Keeps track of the archived download the window shows and signs it, one signature at a time.
 * Changes of m_entry go through setEntry(), which updates the action, tells the listeners and has
 * the signatures read; they come back through takeSignatures(). ask() starts a signature and
 * take() collects it. The window may have moved on by the time either answer arrives, so both are
 * matched with m_entry.
 */
#include "signing.h"

#include "app/backgroundsign.h"
#include "app/plainmessage.h"
#include "app/signaturereader.h"
#include "app/signdialog.h"
#include "app/temperaturetablemodel.h"
#include "archive/signature.h"

#include <QAction>
#include <QWidget>

#include <utility>

namespace orvandel::app {

Signing::Signing(const QString &location, const TemperatureTableModel &model, QWidget &window)
    : QObject(&window), m_location(location), m_model(model), m_window(window)
{
    m_signAction = new QAction(tr("&Sign…"), this);
    m_signAction->setObjectName(QStringLiteral("mnuFileSign"));
    connect(m_signAction, &QAction::triggered, this, &Signing::ask);
    m_reader = new SignatureReader(location, this);
    connect(m_reader, &SignatureReader::signaturesRead, this, &Signing::takeSignatures);
    // Whatever the table shows next is no archived download until said so.
    connect(&model, &QAbstractItemModel::modelReset, this, [this] { setEntry(std::nullopt); });
    enable();
}

void Signing::showEntry(qint64 id)
{
    setEntry(id);
}

void Signing::takeKept(const std::shared_ptr<const log::TemperatureLog> &log, qint64 id)
{
    // Compares the pointers, not the samples: the model must still hold this very log. A null
    // `log` is turned away first, as it would otherwise match a model that holds none.
    if (log && log == m_model.sharedLog())
        setEntry(id);
}

// Defined here, where BackgroundSign is a complete type, as the unique_ptr needs to delete it.
Signing::~Signing() = default;

void Signing::setEntry(std::optional<qint64> id)
{
    m_entry = id;
    enable();
    emit entryShown(id.value_or(0));
    if (id)
        m_reader->read(*id);
    else
        emit signaturesChanged(SignatureReader::texts(std::nullopt, {}, {}));
}

void Signing::enable()
{
    m_signAction->setEnabled(m_entry && !m_signing);
}

void Signing::ask()
{
    if (!m_entry || m_signing)
        return;
    SignDialog dialog(*m_entry, tr("the archived download %1").arg(*m_entry), &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::optional<archive::SignatureRequest> request = dialog.request();
    if (!request)
        return;
    m_signing = std::make_unique<BackgroundSign>(m_location, *request, dialog.password());
    connect(m_signing.get(), &BackgroundSign::finished, this, &Signing::take);
    enable();
}

void Signing::take()
{
    // Moved out before enable() runs, which would otherwise still see a signature under way and
    // leave the action disabled.
    const std::unique_ptr<BackgroundSign> done = std::move(m_signing);
    const archive::Signer::Outcome outcome = done->takeResult();
    const qint64 id = done->request().entryId;
    enable();
    if (outcome.isSigned) {
        emit said(tr("The archived download %1 is signed: %2")
                          .arg(id)
                          .arg(archive::SignatureText::meaning(done->request().meaning)));
        // Read again so that the list gains the new signature, but only while the window still
        // shows this download.
        if (m_entry == id)
            m_reader->read(id);
    }
    QString text = outcome.isSigned ? QString() : outcome.error;
    // A signature can be made and still be missing from the audit trail, so this is told in either
    // case: alone after a success, as a second paragraph after an error.
    if (!outcome.notRecorded.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += tr("This is missing from the archive's audit trail: %1").arg(outcome.notRecorded);
    }
    if (!text.isEmpty())
        showPlainMessage(&m_window, QMessageBox::Warning, m_window.windowTitle(), text);
}

void Signing::takeSignatures(qint64 id, const QStringList &signatures, const QString &error)
{
    if (m_entry == id)
        emit signaturesChanged(SignatureReader::texts(id, signatures, error));
}

} // namespace orvandel::app
