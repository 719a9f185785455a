#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvandel::cli {

enum class OutputFormat { Csv, Spreadsheet, Tsv, Table };

struct ExportOptions final
{
    OutputFormat format = OutputFormat::Csv;
    // Empty: standard output.
    QString outputPath;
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

// `arguments` as QCoreApplication::arguments() gives them, the program first.
// The application's name and version must be set.
ParsedArguments parseArguments(const QStringList &arguments);

} // namespace orvandel::cli
