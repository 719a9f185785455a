/*
 * Adds the signatures to a summary that is already JSON: each becomes an object, the objects form
 * an array in the order given, and the parsed summary takes that array before it is written out
 * again, indented.
 */
#include "signaturejson.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvandel::cli {

QByteArray summaryWithSignatures(const QByteArray &summaryJson,
                                 const std::vector<archive::Signature> &signatures)
{
    QJsonArray array;
    for (const archive::Signature &signature : signatures) {
        // ISO text of a plain local time carries no offset, so the time is converted below to the
        // fixed offset in force at that moment.
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(signature.signedMsecsSinceEpoch, Qt::LocalTime);
        QJsonObject object{
            {QStringLiteral("meaning"), archive::meaningName(signature.meaning)},
            {QStringLiteral("role"), signature.role},
            {QStringLiteral("name"), signature.printedName},
            {QStringLiteral("time"), local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate)},
            {QStringLiteral("valid"), signature.valid},
        };
        if (signature.assessment) {
            object.insert(QStringLiteral("cause"), signature.assessment->cause);
            object.insert(QStringLiteral("action"), signature.assessment->action);
            object.insert(QStringLiteral("disposition"),
                          archive::dispositionName(signature.assessment->disposition));
        }
        if (!signature.comment.isEmpty())
            object.insert(QStringLiteral("comment"), signature.comment);
        array.append(object);
    }
    // Text that is not a JSON object parses to an empty one, leaving only the signatures.
    QJsonObject summary = QJsonDocument::fromJson(summaryJson).object();
    summary.insert(QStringLiteral("signatures"), array);
    return QJsonDocument(summary).toJson(QJsonDocument::Indented);
}

} // namespace orvandel::cli
