/*
 * Asks for a file and a format in a save dialog, and words the result of an export. A format is
 * known only by the position of its filter, which formatOfFilter() translates. choose() opens in
 * m_folder and changes it only when the dialog is accepted, so cancelling leaves the folder as it
 * was.
 */
#include "exportfilechooser.h"

#include "app/startfolder.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace orvandel::app {

namespace {

using exporting::Format;

QString suffixOf(Format format)
{
    // Both CSV formats share a suffix, so the format cannot be told from the file's name and has
    // to travel beside the path.
    return format == Format::Tsv ? QStringLiteral("tsv") : QStringLiteral("csv");
}

} // namespace

QStringList ExportFileChooser::nameFilters()
{
    // The order is tied to the cases of formatOfFilter(): moving or inserting a filter here means
    // changing the numbers there.
    return {tr("CSV for a spreadsheet, in your number and date formats (*.csv)"),
            tr("CSV with ISO 8601 times and UTC, for programs (*.csv)"),
            tr("Tab-separated text, as the table shows it (*.tsv *.txt)")};
}

Format ExportFileChooser::formatOfFilter(qsizetype index)
{
    // A filter that is not in the list has index -1 from indexOf() and ends in the default, as
    // index 0 does.
    switch (index) {
    case 1:
        return Format::MachineCsv;
    case 2:
        return Format::Tsv;
    default:
        return Format::SpreadsheetCsv;
    }
}

QString ExportFileChooser::defaultFileName()
{
    return QStringLiteral("temperature-log.csv");
}

QString ExportFileChooser::writtenText(qsizetype samples, Format format, const QString &path,
                                       const QLocale &locale)
{
    QString kind;
    switch (format) {
    case Format::SpreadsheetCsv:
        kind = tr("spreadsheet CSV");
        break;
    case Format::MachineCsv:
        kind = tr("CSV");
        break;
    case Format::Tsv:
        kind = tr("tab-separated text");
        break;
    case Format::TableView:
        kind = tr("a table for reading");
        break;
    }
    const QString count = samples == 1 ? tr("1 sample") : tr("%1 samples").arg(locale.toString(qint64(samples)));
    // The file's name first: the panel is narrow, and its tooltip holds the
    // whole path.
    return tr("Exported %1: %2 as %3").arg(QFileInfo(path).fileName(), count, kind);
}

ExportFileChooser::ExportFileChooser()
    : m_folder(startFolder(QStandardPaths::DocumentsLocation))
{
}

std::optional<ExportFileChooser::Choice> ExportFileChooser::choose(QWidget *parent)
{
    QFileDialog dialog(parent, tr("Export Temperature Log"));
    dialog.setObjectName(QStringLiteral("exportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = nameFilters();
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    // Set by hand for the first filter, which was selected before the connection below exists.
    // From then on the suffix follows the filter: "june" typed without one becomes "june.tsv"
    // under the third filter and "june.csv" under the others.
    dialog.setDefaultSuffix(suffixOf(formatOfFilter(0)));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &filter) {
        dialog.setDefaultSuffix(suffixOf(formatOfFilter(filters.indexOf(filter))));
    });
    dialog.setDirectory(m_folder);
    dialog.selectFile(defaultFileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;

    const QString path = dialog.selectedFiles().constFirst();
    m_folder = QFileInfo(path).absolutePath();
    return Choice{path, formatOfFilter(filters.indexOf(dialog.selectedNameFilter()))};
}

} // namespace orvandel::app
