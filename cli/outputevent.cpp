#include "outputevent.h"

#include "archive/auditevent.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>

namespace orvandel::cli {

namespace {

class Text final
{
    Q_DECLARE_TR_FUNCTIONS(OutputEvent)
};

// The name the command line gives the format.
QString formatName(OutputFormat format)
{
    switch (format) {
    case OutputFormat::Spreadsheet:
        return QStringLiteral("spreadsheet");
    case OutputFormat::Tsv:
        return QStringLiteral("tsv");
    case OutputFormat::Table:
        return QStringLiteral("table");
    case OutputFormat::Summary:
        return QStringLiteral("summary");
    case OutputFormat::Report:
        return QStringLiteral("report");
    case OutputFormat::Csv:
        break;
    }
    return QStringLiteral("csv");
}

// A limit not set is null, not a number.
QJsonValue limitValue(const std::optional<double> &limit)
{
    return limit ? QJsonValue(*limit) : QJsonValue(QJsonValue::Null);
}

} // namespace

OutputEvent outputEvent(const ExportOptions &options, const stats::Limits &limits)
{
    OutputEvent event;
    const QString file = options.outputPath.isEmpty()
            ? QStringLiteral("-")
            : QFileInfo(options.outputPath).absoluteFilePath();
    if (options.format != OutputFormat::Report) {
        event.kind = archive::eventkind::kExported;
        event.details = {{QStringLiteral("format"), formatName(options.format)},
                         {QStringLiteral("file"), file}};
        return event;
    }
    // The digest of the file as it lies, so the trail names this very PDF.
    QFile pdf(options.outputPath);
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    if (!pdf.open(QIODevice::ReadOnly) || !sha256.addData(&pdf)) {
        event.error = Text::tr("Cannot read back %1 for the audit trail: %2")
                              .arg(options.outputPath, pdf.errorString());
        return event;
    }
    event.kind = archive::eventkind::kReportWritten;
    event.details = {
        {QStringLiteral("file"), file},
        {QStringLiteral("sha256"), QString::fromLatin1(sha256.result().toHex())},
        {QStringLiteral("lower"), limitValue(limits.lower)},
        {QStringLiteral("upper"), limitValue(limits.upper)},
        {QStringLiteral("delay_minutes"), limits.delayMinutes},
        {QStringLiteral("delay_mode"), limits.delayMode == stats::DelayMode::Total
                                               ? QStringLiteral("total")
                                               : QStringLiteral("consecutive")},
    };
    return event;
}

} // namespace orvandel::cli
