/*
 * Turns the options of a finished run into its audit event: a report becomes an event that takes
 * the path and limits, any other format an export event with its command-line name and path.
 */
#include "outputevent.h"

#include "export/formatname.h"

namespace orvandel::cli {

namespace {

// The name the command line gives the format.
QString formatName(OutputFormat format)
{
    // There is no default label, so a compiler that warns of unhandled enumerators points here
    // when a format is added.
    switch (format) {
    case OutputFormat::Summary:
        return QStringLiteral("summary");
    case OutputFormat::Report:
        return QStringLiteral("report");
    case OutputFormat::Csv:
    case OutputFormat::Spreadsheet:
    case OutputFormat::Tsv:
    case OutputFormat::Table:
        break;
    }
    return exporting::formatName(writerFormat(format));
}

} // namespace

archive::EventDetails outputEvent(const ExportOptions &options, const stats::Limits &limits)
{
    if (options.format == OutputFormat::Report)
        return archive::reportWrittenEvent(options.outputPath, limits);
    return archive::exportedEvent(formatName(options.format), options.outputPath);
}

} // namespace orvandel::cli
