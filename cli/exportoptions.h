#pragma once

#include "archive/loggername.h"
#include "archive/signer.h"
#include "cli/limitsoptions.h"
#include "export/logwriter.h"
#include "log/temperatureunit.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvandel::cli {

enum class OutputFormat { Csv, Spreadsheet, Tsv, Table, Summary, Report };

struct ExportOptions final
{
    OutputFormat format = OutputFormat::Csv;
    // Empty: standard output.
    QString outputPath;
    // What was downloaded is also kept in the archive.
    bool keepInArchive = true;
    // The archive's entries are written instead of a download.
    bool listArchive = false;
    // This archived entry is written instead of a download.
    std::optional<qint64> fromArchive;
    // Downloads waiting for the archive's server are sent instead of a download.
    bool sendWaiting = false;
    // The archive's audit trail is written instead of a download.
    bool auditTrail = false;
    // The archive's entries and audit trail are checked instead of a download.
    bool verifyArchive = false;
    // This archived entry is signed instead of a download, with the
    // password read as one line from standard input.
    std::optional<archive::SignatureRequest> sign;
    // This logger is named instead of a download: its address and name,
    // and its location when given (kept as it was otherwise).
    struct Naming final
    {
        QString address;
        QString name;
        std::optional<QString> location;
    };
    std::optional<Naming> nameLogger;
    LimitsOverride limits;
    // What the table, spreadsheet and TSV formats, the summary, the report and
    // the limits above are in; the CSV for programs is always in degrees Celsius.
    log::TemperatureUnit unit = log::TemperatureUnit::Celsius;
    // The report's appendix of every sample.
    bool withSamples = false;
};

// The command line read, or what to say and the exit code when there is
// nothing to run (--help, --version, wrong usage).
struct ParsedArguments final
{
    std::optional<ExportOptions> options;
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
};

// What writes a log in `format`: the machine CSV for those that are not
// a log file (the summary, the report).
exporting::Format writerFormat(OutputFormat format);

// `arguments` as QCoreApplication::arguments() gives them, the program first.
// The application's name and version must be set.
ParsedArguments parseArguments(const QStringList &arguments);

// Nothing to run: `problem` and where to read more, for exit code 64.
ParsedArguments usageError(const QString &problem);

} // namespace orvandel::cli
