/*
 * Writes a log as an aligned text table in two passes over the samples: the first measures the
 * widest text of each column, the second makes the texts again and pads them. Titles, rule, rows
 * and count go through one chunked output, whose flush gives the result.
 */
#include "tableview.h"

#include "log/displaytexts.h"
#include "export/chunkedoutput.h"

#include <QCoreApplication>

namespace orvandel::cli {

bool writeTableView(const log::TemperatureLog &log, const QLocale &locale, QIODevice &device)
{
    const QString timeTitle = log::timeColumnTitle();
    const QString celsiusTitle = log::celsiusColumnName();
    // Both passes use these two functions, so the measured widths match the texts written.
    const auto timeText = [&](qsizetype i) { return log::generalDateText(log.localTimeAt(i), locale); };
    const auto celsiusText = [&](qsizetype i) { return log::temperatureText(log.celsiusAt(i), locale); };

    // A first pass for the widths: the texts are made twice rather than kept,
    // so a long log needs no more memory than a short one.
    qsizetype timeWidth = timeTitle.size();
    // The widths start at the titles, so an empty log still gets a full header and rule.
    qsizetype celsiusWidth = celsiusTitle.size();
    for (qsizetype i = 0; i < log.size(); ++i) {
        timeWidth = qMax(timeWidth, timeText(i).size());
        celsiusWidth = qMax(celsiusWidth, celsiusText(i).size());
    }

    const QString gap = QStringLiteral("  ");
    exporting::ChunkedOutput output(device);
    output.append(timeTitle.leftJustified(timeWidth) + gap + celsiusTitle.rightJustified(celsiusWidth)
                  + u'\n');
    output.append(QString(timeWidth, u'-') + gap + QString(celsiusWidth, u'-') + u'\n');
    // A failed output ends the loop early instead of formatting the remaining rows for nothing.
    for (qsizetype i = 0; i < log.size() && !output.failed(); ++i)
        output.append(timeText(i).leftJustified(timeWidth) + gap
                      + celsiusText(i).rightJustified(celsiusWidth) + u'\n');

    QString count;
    if (log.size() == 1)
        count = QCoreApplication::translate("TableView", "1 sample");
    else
        count = QCoreApplication::translate("TableView", "%1 samples").arg(locale.toString(qint64(log.size())));
    output.append(count + u'\n');
    return output.flush();
}

} // namespace orvandel::cli
