/*
 * Turns the program's argument list into either a filled ExportOptions or the text and exit code
 * to end with. parseArguments declares every option on one QCommandLineParser, lets it split the
 * arguments, then checks values and combinations in a fixed order. The first check that fails
 * returns through usageError, so a result carries options only when all of them passed.
 * LimitsOptions and SignOptions add their own options to the same parser before the parse and read
 * them after it. writerFormat is a separate step that maps the chosen output format to the one the
 * log writer knows.
 */
#include "exportoptions.h"

#include "exitcode.h"
#include "signoptions.h"

#include "about/legalnotice.h"
#include "stats/statisticstexts.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace orvandel::cli {

namespace {

// The context translators find this file's texts under.
class Text final
{
    // Translations are looked up by this string, not by the class's name: after a change here the
    // texts stay untranslated until the translation files follow.
    Q_DECLARE_TR_FUNCTIONS(ExportOptions)
};

// The match is exact and case-sensitive: "csv" is found, "CSV" and an empty name give nullopt,
// which parseArguments reports as an unknown format. A new format also needs its name in the help
// text and in that message, and a case in writerFormat.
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

// Leaves `options` empty, which tells the caller that there is nothing to run. `problem` comes
// without a line break at its end, as one is added here.
ParsedArguments usageError(const QString &problem)
{
    ParsedArguments parsed;
    parsed.exitCode = ExitCode::Usage;
    // arg() works on the hint alone and the problem is joined on afterwards, so a "%1" the user
    // typed is shown as typed and not filled in.
    parsed.standardError = problem + u'\n'
            + Text::tr("Try '%1 --help' for more information.\n")
                      .arg(QCoreApplication::applicationName());
    return parsed;
}

// The checks build on each other: the format and the unit are settled before what depends on them,
// and the archive commands are known before --name is tested against them.
ParsedArguments parseArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
            Text::tr("Downloads the temperature log of the first Quillometer logger on the default bus "
                     "adapter and writes it to standard output or a file.\n\n"
                     "Exit codes: 0 written (or named); 1 the device, the component, the archive or "
                     "the output failed; 2 no Quillometer devices found; 64 wrong usage; 130 interrupted by "
                     "SIGINT, 143 by SIGTERM, nothing written (a log already read whole is still kept "
                     "in the archive).\n\n"
                     "How summary and report judge a log against the limits: %1")
                    .arg(stats::StatisticsTexts::judgementRules()));
    // With parse(), the help and version options do nothing by themselves; they are kept here to
    // be asked for below.
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    // The default makes value() return "csv" when the option is not given, so only a name that was
    // really typed can be unknown.
    const QCommandLineOption formatOption(
            {QStringLiteral("f"), QStringLiteral("format")},
            Text::tr("What to write: csv (ISO 8601 local time with its UTC offset, UTC, degrees Celsius; "
                     "the default), spreadsheet (CSV in the table's texts for your locale), tsv (the "
                     "table's texts separated by tabs), table (aligned, for reading), summary (the "
                     "statistics against the limits as JSON) or report (a PDF; needs --output)."),
            Text::tr("format"), QStringLiteral("csv"));
    // Without a default, value() is empty when the option is not given, which is just what
    // outputPath uses for standard output.
    const QCommandLineOption outputOption(
            {QStringLiteral("o"), QStringLiteral("output")},
            Text::tr("Write to <file> instead of standard output. It is replaced only once the whole log "
                     "is written."),
            Text::tr("file"));
    const QCommandLineOption noArchiveOption(
            QStringLiteral("no-archive"), Text::tr("Do not keep the download in the archive."));
    const QCommandLineOption listOption(
            QStringLiteral("list"),
            Text::tr("Write the archive's downloads, newest first, instead of downloading (format csv "
               "or table)."));
    const QCommandLineOption fromOption(
            QStringLiteral("from"),
            Text::tr("Write the archived download <id> instead of downloading; no device is used."),
            Text::tr("id"));
    const QCommandLineOption syncOption(
            QStringLiteral("sync"),
            Text::tr("Send the downloads kept on this computer while the archive's server could not be "
               "reached, each only to the server it was meant for, instead of downloading; exit "
               "code 0 when none is left."));
    const QCommandLineOption auditOption(
            QStringLiteral("audit"),
            Text::tr("Write the archive's audit trail, oldest event first, instead of downloading "
                     "(format csv or table)."));
    const QCommandLineOption verifyOption(
            QStringLiteral("verify"),
            Text::tr("Check every archived download against its digest and every event of the "
                     "audit trail against the chain, instead of downloading; exit code 0 when "
                     "the archive is intact, 1 naming the first thing that is not."));
    // Options must be added before parse(), which takes any other for an error. The help lists
    // them in the order they are added.
    parser.addOption(formatOption);
    parser.addOption(outputOption);
    parser.addOption(noArchiveOption);
    parser.addOption(listOption);
    parser.addOption(fromOption);
    parser.addOption(syncOption);
    parser.addOption(auditOption);
    parser.addOption(verifyOption);
    const QCommandLineOption nameOption(
            QStringLiteral("name"),
            Text::tr("Name the logger at <address> (16 hexadecimal digits) in the archive, with "
                     "--set and --location, instead of downloading; every desk of the archive "
                     "sees the name, and the change is recorded in its audit trail."),
            Text::tr("address"));
    const QCommandLineOption setOption(
            QStringLiteral("set"), Text::tr("With --name: the logger's name."), Text::tr("name"));
    const QCommandLineOption locationOption(
            QStringLiteral("location"),
            Text::tr("With --name: where the logger stands; kept as it was when not given."),
            Text::tr("location"));
    parser.addOption(nameOption);
    parser.addOption(setOption);
    parser.addOption(locationOption);
    const QCommandLineOption withSamplesOption(
            QStringLiteral("with-samples"),
            Text::tr("With --format report: an appendix with every sample."));
    parser.addOption(withSamplesOption);
    const QCommandLineOption unitOption(
            QStringLiteral("unit"),
            Text::tr("The unit of the temperatures written and of --lower and --upper: C (degrees "
                     "Celsius, the default) or F (degrees Fahrenheit). The csv format is always in "
                     "degrees Celsius."),
            Text::tr("unit"), QStringLiteral("C"));
    parser.addOption(unitOption);
    // Both helpers are kept until after the parse, as their read() calls below fetch what addTo()
    // declared here.
    const SignOptions signOptions;
    signOptions.addTo(parser);
    const LimitsOptions limitsOptions;
    limitsOptions.addTo(parser);

    // parse() only reports failure, where process() would print and end the program itself. It
    // fails on an unknown option or a missing value.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());

    ParsedArguments parsed;
    // Asked before any value is checked, so "--help --format nonsense" still shows the help. An
    // unknown option has already failed in parse() and wins over --help. The exit code stays 0.
    if (parser.isSet(helpOption)) {
        parsed.standardOutput = parser.helpText();
        return parsed;
    }
    if (parser.isSet(versionOption)) {
        parsed.standardOutput = QCoreApplication::applicationName() + u' '
                + QCoreApplication::applicationVersion() + u'\n' + about::LegalNotice::licence() + u'\n'
                + about::LegalNotice::noWarranty() + u'\n' + about::LegalNotice::builtOn(false) + u'\n';
        return parsed;
    }
    // The program takes options only; of several stray arguments the first is named.
    if (!parser.positionalArguments().isEmpty())
        return usageError(
                Text::tr("Unexpected argument: %1").arg(parser.positionalArguments().constFirst()));

    const QString formatName = parser.value(formatOption);
    const std::optional<OutputFormat> format = formatNamed(formatName);
    if (!format)
        return usageError(Text::tr("Unknown format: %1 (csv, spreadsheet, tsv, table, summary or report)")
                                  .arg(formatName));
    // An empty path means standard output further on, so an explicit -o "" is refused here, while
    // the two cases can still be told apart.
    if (parser.isSet(outputOption) && parser.value(outputOption).isEmpty())
        return usageError(Text::tr("The output file's name is empty."));
    // A PDF is no text for a terminal or a pipe.
    if (*format == OutputFormat::Report && !parser.isSet(outputOption))
        return usageError(Text::tr("The report needs a file: --format report -o FILE.pdf"));
    // Text in a file named as a PDF would be taken for a broken report.
    if (*format != OutputFormat::Report
        && parser.value(outputOption).endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        // The ending is compared without regard to case: "-o log.PDF" with no --format ends here,
        // and the message names csv, the default. Both values go into one arg() call, so a "%2" in
        // the file's name is not replaced.
        return usageError(Text::tr("%1 is named as a PDF, but --format %2 writes text: "
                                   "for a PDF, give --format report.")
                                  .arg(parser.value(outputOption), formatName));
    }

    // Filled as a local and handed over at the very end, so no error return below can carry
    // half-read options.
    ExportOptions options;
    options.format = *format;
    options.outputPath = parser.value(outputOption);
    options.withSamples = parser.isSet(withSamplesOption);
    // The unit has to be known before the limits are read, because they are typed in it and
    // converted to degrees Celsius on the way in.
    const std::optional<log::TemperatureUnit> unit = log::unitFromCode(parser.value(unitOption));
    if (!unit)
        return usageError(Text::tr("Unknown unit: %1 (C or F)").arg(parser.value(unitOption)));
    options.unit = *unit;
    if (const std::optional<QString> problem = limitsOptions.read(parser, options.limits, options.unit))
        return usageError(*problem);
    // The option switches off and the field switches on, hence the negation; without the option
    // the download is kept.
    options.keepInArchive = !parser.isSet(noArchiveOption);
    options.listArchive = parser.isSet(listOption);
    if (parser.isSet(fromOption)) {
        bool isNumber = false;
        const qint64 id = parser.value(fromOption).toLongLong(&isNumber);
        // Numbers of archived downloads start at 1 here: "12" is taken, while "0", "-3", "12a" and
        // a number too large for 64 bits are refused.
        if (!isNumber || id <= 0)
            return usageError(Text::tr("Not the number of an archived download: %1").arg(parser.value(fromOption)));
        options.fromArchive = id;
    }
    options.sendWaiting = parser.isSet(syncOption);
    if (options.listArchive && options.fromArchive)
        return usageError(Text::tr("--list and --from cannot be given together."));
    if (options.sendWaiting && (options.listArchive || options.fromArchive))
        return usageError(Text::tr("--sync cannot be given with --list or --from."));
    // Must come before the test below, which looks at options.sign to see whether a signature was
    // asked for.
    if (const std::optional<QString> problem = signOptions.read(parser, options.sign))
        return usageError(*problem);
    if (options.sign && (options.listArchive || options.fromArchive || options.sendWaiting))
        return usageError(Text::tr("--sign cannot be given with --list, --from or --sync."));
    // The default format passes, so a plain --list writes csv; "--list --format tsv" is refused
    // rather than written in another format.
    if (options.listArchive && *format != OutputFormat::Csv && *format != OutputFormat::Table)
        return usageError(Text::tr("--list writes csv or table, not %1.").arg(formatName));
    options.auditTrail = parser.isSet(auditOption);
    options.verifyArchive = parser.isSet(verifyOption);
    // Each archive command given counts as one: --audit alone makes 1, --audit with --list makes
    // 2.
    const int commands = int(options.listArchive) + int(options.fromArchive.has_value())
            + int(options.sendWaiting) + int(options.auditTrail) + int(options.verifyArchive);
    // Pairs among --list, --from and --sync have been refused above with their own messages, so
    // only those with --audit or --verify are left to catch.
    if ((options.auditTrail || options.verifyArchive) && commands > 1)
        return usageError(Text::tr("--audit and --verify cannot be given with each other, --list, "
                                   "--from or --sync."));
    if (options.auditTrail && *format != OutputFormat::Csv && *format != OutputFormat::Table)
        return usageError(Text::tr("--audit writes csv or table, not %1.").arg(formatName));

    // The address is checked first, then that a name is given, then that nothing else was asked
    // for; the user sees the first of these that fails.
    if (parser.isSet(nameOption)) {
        const QString address = parser.value(nameOption);
        if (!archive::isLoggerAddress(address))
            return usageError(archive::LoggerNameTexts::notAnAddress(address));
        if (!parser.isSet(setOption))
            return usageError(Text::tr("--name needs the logger's name: --set NAME."));
        // --name is not part of the count, so a single other command is already one too many;
        // above, the limit was one because the command itself was counted.
        if (commands > 0 || options.sign)
            return usageError(Text::tr("--name cannot be given with --list, --from, --sync, --audit, "
                                       "--verify or --sign."));
        // The location starts as nullopt and is set only when the option was given, so "not given"
        // (keep the old one) stays distinct from an empty --location "".
        options.nameLogger = ExportOptions::Naming{address, parser.value(setOption), std::nullopt};
        if (parser.isSet(locationOption))
            options.nameLogger->location = parser.value(locationOption);
    } else if (parser.isSet(setOption) || parser.isSet(locationOption)) {
        // Without --name these two would have no effect and the run would go on to download, so
        // they are refused.
        return usageError(Text::tr("--set and --location name a logger: give its address with --name."));
    }

    // The one place where `options` is set; the exit code keeps its default of 0.
    parsed.options = std::move(options);
    return parsed;
}

// The switch has no default case and lists every format, so a compiler that warns about unhandled
// enumerators points here when one is added.
exporting::Format writerFormat(OutputFormat format)
{
    switch (format) {
    case OutputFormat::Spreadsheet:
        return exporting::Format::SpreadsheetCsv;
    case OutputFormat::Tsv:
        return exporting::Format::Tsv;
    case OutputFormat::Table:
        return exporting::Format::TableView;
    case OutputFormat::Csv:
    case OutputFormat::Summary:
    case OutputFormat::Report:
        break;
    }
    // Reached by the three formats that break out above, and it gives the function a result for a
    // value outside the enum too.
    return exporting::Format::MachineCsv;
}

} // namespace orvandel::cli
