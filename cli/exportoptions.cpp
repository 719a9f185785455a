#include "exportoptions.h"

#include "exitcode.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace orvandel::cli {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ExportOptions", text);
}

std::optional<OutputFormat> formatNamed(const QString &name)
{
    if (name == u"csv")
        return OutputFormat::Csv;
    if (name == u"spreadsheet")
        return OutputFormat::Spreadsheet;
    if (name == u"tsv")
        return OutputFormat::Tsv;
    if (name == u"table")
        return OutputFormat::Table;
    if (name == u"summary")
        return OutputFormat::Summary;
    if (name == u"report")
        return OutputFormat::Report;
    return std::nullopt;
}

} // namespace

ParsedArguments usageError(const QString &problem)
{
    ParsedArguments parsed;
    parsed.exitCode = ExitCode::Usage;
    parsed.standardError = problem + u'\n'
            + tr("Try '%1 --help' for more information.\n").arg(QCoreApplication::applicationName());
    return parsed;
}

ParsedArguments parseArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
            tr("Downloads the temperature log of the first Quillometer logger on the default bus "
               "adapter and writes it to standard output or a file.\n\n"
               "Exit codes: 0 written; 1 the device, the component or the output failed; 2 no "
               "Quillometer devices found; 64 wrong usage; 130 interrupted (SIGINT, SIGTERM), "
               "nothing written."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption formatOption(
            {QStringLiteral("f"), QStringLiteral("format")},
            tr("What to write: csv (ISO 8601 local time with its UTC offset, UTC, degrees Celsius; "
               "the default), spreadsheet (CSV in the table's texts for your locale), tsv (the "
               "table's texts separated by tabs), table (aligned, for reading), summary (the "
               "statistics against the limits as JSON) or report (a PDF; needs --output)."),
            tr("format"), QStringLiteral("csv"));
    const QCommandLineOption outputOption(
            {QStringLiteral("o"), QStringLiteral("output")},
            tr("Write to <file> instead of standard output. It is replaced only once the whole log "
               "is written."),
            tr("file"));
    parser.addOption(formatOption);
    parser.addOption(outputOption);
    const QCommandLineOption withSamplesOption(
            QStringLiteral("with-samples"),
            tr("With --format report: an appendix with every sample."));
    parser.addOption(withSamplesOption);
    const LimitsOptions limitsOptions;
    limitsOptions.addTo(parser);

    if (!parser.parse(arguments))
        return usageError(parser.errorText());

    ParsedArguments parsed;
    if (parser.isSet(helpOption)) {
        parsed.standardOutput = parser.helpText();
        return parsed;
    }
    if (parser.isSet(versionOption)) {
        parsed.standardOutput = QCoreApplication::applicationName() + u' '
                + QCoreApplication::applicationVersion() + u'\n';
        return parsed;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(tr("Unexpected argument: %1").arg(parser.positionalArguments().constFirst()));

    const QString formatName = parser.value(formatOption);
    const std::optional<OutputFormat> format = formatNamed(formatName);
    if (!format)
        return usageError(tr("Unknown format: %1 (csv, spreadsheet, tsv, table, summary or report)")
                                  .arg(formatName));
    if (parser.isSet(outputOption) && parser.value(outputOption).isEmpty())
        return usageError(tr("The output file's name is empty."));
    // A PDF is no text for a terminal or a pipe.
    if (*format == OutputFormat::Report && !parser.isSet(outputOption))
        return usageError(tr("The report needs a file: --format report -o FILE.pdf"));

    ExportOptions options{*format, parser.value(outputOption), {}, parser.isSet(withSamplesOption)};
    if (const std::optional<QString> problem = limitsOptions.read(parser, options.limits))
        return usageError(*problem);
    parsed.options = options;
    return parsed;
}

} // namespace orvandel::cli
