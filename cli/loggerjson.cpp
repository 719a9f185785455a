/*
 * Adds the logger's address and name to a summary by parsing its JSON, inserting one object and
 * writing it out again, indented.
 */
#include "loggerjson.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace orvandel::cli {

QByteArray summaryWithLogger(const QByteArray &summaryJson, const archive::LoggerName &logger)
{
    // Text that does not parse gives an empty object, so the result then holds "logger" alone.
    QJsonObject summary = QJsonDocument::fromJson(summaryJson).object();
    summary.insert(QStringLiteral("logger"), QJsonObject{{QStringLiteral("address"), logger.address},
                                                         {QStringLiteral("name"), logger.name},
                                                         {QStringLiteral("location"), logger.location}});
    return QJsonDocument(summary).toJson(QJsonDocument::Indented);
}

} // namespace orvandel::cli
