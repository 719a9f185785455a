/*
 * Reads an entry's signatures through a BackgroundSignatures object and emits them as texts. While
 * one read runs, a further request only overwrites m_next; take() starts that one when the running
 * read ends.
 */
#include "signaturereader.h"

#include "app/backgroundsignatures.h"
#include "archive/signature.h"

#include <utility>

namespace orvandel::app {

SignatureReader::SignatureReader(QString location, QObject *parent)
    : QObject(parent), m_location(std::move(location))
{
}

SignatureReader::~SignatureReader() = default;

void SignatureReader::read(qint64 id)
{
    if (m_reading)
        m_next = id;
    else
        start(id);
}

void SignatureReader::start(qint64 id)
{
    m_reading = std::make_unique<BackgroundSignatures>(m_location, id);
    connect(m_reading.get(), &BackgroundSignatures::finished, this, &SignatureReader::take);
}

void SignatureReader::take()
{
    // Moved out first, so that start() can fill m_reading again while the finished read stays
    // alive for its entryId() below.
    const std::unique_ptr<BackgroundSignatures> done = std::move(m_reading);
    const archive::Archive::Signatures found = done->takeResult();
    if (const std::optional<qint64> next = std::exchange(m_next, std::nullopt)) {
        // With 5 being read and 6 then 7 asked for, 7 starts here, 5's result is dropped and 6 is
        // never read. Had 5 been asked for again, its result is still emitted and the second read
        // follows.
        start(*next);
        // Passed by meanwhile: what it found is nobody's any more.
        if (*next != done->entryId())
            return;
    }
    QStringList signatures;
    for (const archive::Signature &signature : found.signatures)
        signatures.append(archive::SignatureText::shown(signature));
    emit signaturesRead(done->entryId(), signatures, found.error);
}

QStringList SignatureReader::texts(const std::optional<qint64> &id, const QStringList &signatures,
                                   const QString &error)
{
    if (!id)
        return {};
    if (!error.isEmpty())
        return {tr("The signatures could not be read: %1").arg(error)};
    if (signatures.isEmpty())
        return {tr("Not signed")};
    return signatures;
}

} // namespace orvandel::app
