/*
 * Builds the kind and JSON details of audit events for an export, a written report and a change of
 * limits. Both events that carry limits fill them in through addLimits(), so a reader of the trail
 * finds the same keys in each. The caller gets a plain EventDetails and looks at `error` before
 * using the rest; reportWrittenEvent() alone can set it, as it alone reads a file.
 */
#include "eventdetails.h"

#include "archive/auditevent.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>

namespace orvandel::archive {

namespace {

class Text final
{
    Q_DECLARE_TR_FUNCTIONS(EventDetails)
};

// A limit not set is null, not a number.
QJsonValue limitValue(const std::optional<double> &limit)
{
    return limit ? QJsonValue(*limit) : QJsonValue(QJsonValue::Null);
}

// The limits under the names every event gives them.
void addLimits(QJsonObject &details, const stats::Limits &limits)
{
    details.insert(QStringLiteral("lower"), limitValue(limits.lower));
    details.insert(QStringLiteral("upper"), limitValue(limits.upper));
    details.insert(QStringLiteral("delay_minutes"), limits.delayMinutes);
    // Every mode but Total is written as "consecutive", so a new DelayMode needs its own case
    // here.
    details.insert(QStringLiteral("delay_mode"), limits.delayMode == stats::DelayMode::Total
                                                         ? QStringLiteral("total")
                                                         : QStringLiteral("consecutive"));
    // Only where there are warning limits, so records without them read as before.
    if (limits.anyWarning()) {
        QJsonObject warning;
        // The recursion ends once the limits warning() gives have no warning limits themselves.
        addLimits(warning, limits.warning());
        details.insert(QStringLiteral("warning"), warning);
    }
}

QJsonObject limitsObject(const stats::Limits &limits)
{
    QJsonObject object;
    addLimits(object, limits);
    return object;
}

} // namespace

EventDetails exportedEvent(const QString &format, const QString &path)
{
    // Made absolute, since a relative path says nothing without its working directory: "log.csv"
    // written in /srv/logs is recorded as /srv/logs/log.csv.
    return {eventkind::kExported,
            {{QStringLiteral("format"), format},
             {QStringLiteral("file"), path.isEmpty() ? QStringLiteral("-") : QFileInfo(path).absoluteFilePath()}},
            {}};
}

EventDetails reportWrittenEvent(const QString &path, const stats::Limits &limits)
{
    EventDetails event;
    QFile pdf(path);
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    // addData() reads the open file to its end. If either step fails, kind and details stay empty
    // and only `error` is set.
    if (!pdf.open(QIODevice::ReadOnly) || !sha256.addData(&pdf)) {
        event.error = Text::tr("Cannot read back %1 for the audit trail: %2").arg(path, pdf.errorString());
        return event;
    }
    event.kind = eventkind::kReportWritten;
    event.details = {{QStringLiteral("file"), QFileInfo(path).absoluteFilePath()},
                     {QStringLiteral("sha256"), QString::fromLatin1(sha256.result().toHex())}};
    // Limits lie beside "file" and "sha256" here, not nested as in limitsChangedEvent().
    addLimits(event.details, limits);
    return event;
}

EventDetails limitsChangedEvent(const stats::Limits &before, const stats::Limits &after)
{
    return {eventkind::kLimitsChanged,
            {{QStringLiteral("old"), limitsObject(before)}, {QStringLiteral("new"), limitsObject(after)}},
            {}};
}

} // namespace orvandel::archive
