#include "eventchain.h"

#include "auditevent.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace orvandel::archive {

namespace {

// Big-endian, as the server's int8send() gives it.
void addNumber(QCryptographicHash &digest, qint64 value)
{
    char bytes[sizeof value];
    qToBigEndian(value, bytes);
    digest.addData(QByteArrayView(bytes, sizeof bytes));
}

// Length first, so no two different pairs of texts give the same bytes.
void addText(QCryptographicHash &digest, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    addNumber(digest, utf8.size());
    digest.addData(utf8);
}

} // namespace

QByteArray firstChainPrevious()
{
    return QByteArray(32, '\0');
}

QByteArray eventChainDigest(const QByteArray &previous, const AuditEvent &event)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData("orvandel-archive-event-1");
    digest.addData(previous);
    addNumber(digest, event.sequence);
    addNumber(digest, event.timeUsecsSinceEpoch);
    addText(digest, event.account);
    addText(digest, event.workstation);
    addText(digest, event.role);
    addText(digest, event.kind);
    addNumber(digest, event.entryId);
    addText(digest, event.details);
    return digest.result();
}

} // namespace orvandel::archive
