/*
 * Checks how command-line arguments become options, or else a message and an exit code. Each test
 * passes its arguments through parse and looks at one of three outcomes: options to run with, an
 * error on standard error with the usage code, or help and version text on standard output. The
 * options are absent in the last two, so the tests check for them before reading any. Limits are
 * tested one step further, by laying the given ones over stored ones.
 */
#include "cli/exportoptions.h"

#include "cli/exitcode.h"

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace orvandel::cli {
namespace {

ParsedArguments parse(std::initializer_list<const char *> arguments)
{
    // The list starts with the program's name, as a real command line does; the arguments follow
    // it.
    QStringList list{QStringLiteral("orvandel-export")};
    for (const char *argument : arguments)
        list << QString::fromUtf8(argument);
    return parseArguments(list);
}

TEST(ExportOptions, FormatsAndOutput)
{
    const struct
    {
        // An initializer_list does not own its strings. The arrays behind these live as long as
        // cases because the braces initialise the members directly; filling the lists by
        // assignment later would leave them dangling.
        std::initializer_list<const char *> arguments;
        OutputFormat format;
        const char *output;
    } cases[] = {
        {{}, OutputFormat::Csv, ""},
        {{"--format", "csv"}, OutputFormat::Csv, ""},
        {{"--format=spreadsheet"}, OutputFormat::Spreadsheet, ""},
        {{"-f", "tsv", "-o", "log.tsv"}, OutputFormat::Tsv, "log.tsv"},
        {{"--output", "/tmp/a b.txt", "--format", "table"}, OutputFormat::Table, "/tmp/a b.txt"},
    };
    for (const auto &c : cases) {
        const ParsedArguments result = parse(c.arguments);
        // Puts the parser's own message into the output of a failing check, which tells why no
        // options came back.
        SCOPED_TRACE(result.standardError.toStdString());
        // Must stop the test here, since the lines below read the options.
        ASSERT_TRUE(result.options.has_value());
        EXPECT_EQ(result.options->format, c.format);
        // An empty path stands for no --output given; an empty name given on purpose is refused,
        // as the wrong-usage cases show.
        EXPECT_EQ(result.options->outputPath, QString::fromUtf8(c.output));
        EXPECT_TRUE(result.standardError.isEmpty());
    }
}

TEST(ExportOptions, ArchiveOptions)
{
    const ParsedArguments plain = parse({});
    ASSERT_TRUE(plain.options);
    // Keeping the download is the default, and --no-archive is what turns it off.
    EXPECT_TRUE(plain.options->keepInArchive);
    EXPECT_FALSE(plain.options->listArchive);
    EXPECT_FALSE(plain.options->fromArchive);

    const ParsedArguments skip = parse({"--no-archive"});
    ASSERT_TRUE(skip.options);
    EXPECT_FALSE(skip.options->keepInArchive);

    // The format is given along with --list because listing accepts only some of them: csv and
    // table pass, tsv is refused below.
    const ParsedArguments listing = parse({"--list", "--format", "table"});
    ASSERT_TRUE(listing.options);
    EXPECT_TRUE(listing.options->listArchive);

    const ParsedArguments from = parse({"--from", "42", "-f", "tsv"});
    ASSERT_TRUE(from.options);
    // Compared as an optional, so a missing number fails the check instead of being read.
    EXPECT_EQ(from.options->fromArchive, std::optional<qint64>(42));
    EXPECT_EQ(from.options->format, OutputFormat::Tsv);
}

TEST(ExportOptions, SignRequests)
{
    const ParsedArguments reviewed =
            parse({"--sign", "42", "--meaning", "reviewed", "--comment", "fine", "--password-stdin"});
    ASSERT_TRUE(reviewed.options) << reviewed.standardError.toStdString();
    ASSERT_TRUE(reviewed.options->sign);
    EXPECT_EQ(reviewed.options->sign->entryId, 42);
    EXPECT_EQ(reviewed.options->sign->meaning, archive::Meaning::Reviewed);
    EXPECT_EQ(reviewed.options->sign->comment, QStringLiteral("fine"));
    // A review carries no assessment, and a cause given with any meaning but assessed is an error.
    EXPECT_FALSE(reviewed.options->sign->assessment);

    const ParsedArguments assessed =
            parse({"--sign", "7", "--meaning", "assessed", "--cause", "door open", "--action", "moved",
                   "--disposition", "not-affected", "--password-stdin"});
    ASSERT_TRUE(assessed.options) << assessed.standardError.toStdString();
    // Both optionals are checked in one condition; the second is only looked at when the first
    // holds a value, so a missing sign request is reported, not dereferenced.
    ASSERT_TRUE(assessed.options->sign && assessed.options->sign->assessment);
    EXPECT_EQ(assessed.options->sign->assessment->cause, QStringLiteral("door open"));
    EXPECT_EQ(assessed.options->sign->assessment->action, QStringLiteral("moved"));
    EXPECT_EQ(assessed.options->sign->assessment->disposition, archive::Disposition::NotAffected);
}

// Each case breaks one rule, and its message has to name the option or value at fault. Some cases
// differ by a single argument, such as the assessments without a disposition and with an unknown
// one, so that the right rule is seen to answer.
TEST(ExportOptions, WrongUsageIsExitCode64WithAHint)
{
    const struct
    {
        std::initializer_list<const char *> arguments;
        // Only the beginning of the message, so a case can leave out a longer explanation that
        // follows.
        const char *problem;
    } cases[] = {
        {{"--format", "xlsx"}, "Unknown format: xlsx"},
        {{"--format"}, "Missing value after '--format'."},
        {{"--colour"}, "Unknown option 'colour'."},
        {{"log.csv"}, "Unexpected argument: log.csv"},
        {{"-o", ""}, "The output file's name is empty."},
        {{"--from", "x1"}, "Not the number of an archived download: x1"},
        {{"--from", "0"}, "Not the number of an archived download: 0"},
        {{"--list", "--from", "3"}, "--list and --from cannot be given together."},
        {{"--list", "-f", "tsv"}, "--list writes csv or table, not tsv."},
        {{"--audit", "-f", "summary"}, "--audit writes csv or table, not summary."},
        {{"--audit", "--verify"}, "--audit and --verify cannot be given with each other"},
        {{"--verify", "--from", "2"}, "--audit and --verify cannot be given with each other"},
        {{"--sync", "--audit"}, "--audit and --verify cannot be given with each other"},
        {{"--format", "report"}, "The report needs a file: --format report -o FILE.pdf"},
        {{"-o", "x.pdf"}, "x.pdf is named as a PDF, but --format csv writes text: for a PDF, give --format report."},
        {{"-f", "summary", "--output=/tmp/Report.PDF"},
         "/tmp/Report.PDF is named as a PDF, but --format summary writes text: for a PDF, give --format report."},
        {{"--list", "-o", "list.pdf"}, "list.pdf is named as a PDF, but --format csv writes text"},
        {{"--lower", "2,5"}, "Not a temperature in °C for --lower: 2,5"},
        {{"--upper", "warm"}, "Not a temperature in °C for --upper: warm"},
        {{"--delay", "-1"}, "Not a number of minutes for --delay: -1"},
        {{"--delay", "1.5"}, "Not a number of minutes for --delay: 1.5"},
        {{"--delay-mode", "sum"}, "Unknown delay mode: sum (consecutive or total)"},
        {{"--warn-lower", "3,5"}, "Not a temperature in °C for --warn-lower: 3,5"},
        {{"--warn-upper=-400"}, "Not a temperature in °C for --warn-upper: -400"},
        {{"--warn-delay", "-1"}, "Not a number of minutes for --warn-delay: -1"},
        {{"--warn-delay", "ten"}, "Not a number of minutes for --warn-delay: ten"},
        {{"--warn-delay-mode", "sum"}, "Unknown warning delay mode: sum (consecutive or total)"},
        {{"--warn-delay"}, "Missing value after '--warn-delay'."},
        {{"--sign", "x", "--meaning", "reviewed", "--password-stdin"}, "Not the number of an archived download: x"},
        {{"--sign", "3", "--password-stdin"}, "--sign needs --meaning reviewed, approved or assessed."},
        {{"--sign", "3", "--meaning", "checked", "--password-stdin"}, "Unknown meaning: checked"},
        {{"--sign", "3", "--meaning", "reviewed"}, "--sign needs --password-stdin"},
        {{"--sign", "3", "--meaning", "assessed", "--password-stdin"},
         "--meaning assessed needs --cause, --action and --disposition."},
        {{"--sign", "3", "--meaning", "assessed", "--cause", "door", "--action", "moved", "--password-stdin"},
         "--meaning assessed needs --cause, --action and --disposition."},
        {{"--sign", "3", "--meaning", "assessed", "--cause", "door", "--action", "moved", "--disposition",
          "sold", "--password-stdin"},
         "Unknown disposition: sold"},
        {{"--sign", "3", "--meaning", "approved", "--cause", "door", "--password-stdin"},
         "--cause is given only with --meaning assessed."},
        {{"--meaning", "reviewed"}, "--meaning is given only with --sign."},
        {{"--password-stdin"}, "--password-stdin is given only with --sign."},
        {{"--sign", "3", "--meaning", "reviewed", "--password-stdin", "--list"},
         "--sign cannot be given with --list, --from or --sync."},
    };
    // The values cover edges as well as nonsense: download number 0 is refused, so numbers begin
    // at 1; 2,5 fails because only a decimal point is read; -400 is a valid number but is still
    // turned down as a temperature; and the ending .PDF counts as a PDF in capitals too.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.problem);
        const ParsedArguments parsed = parse(c.arguments);
        // Wrong usage must leave no options behind, so a caller that checks for them cannot start
        // a run.
        EXPECT_FALSE(parsed.options.has_value());
        EXPECT_EQ(parsed.exitCode, ExitCode::Usage);
        EXPECT_TRUE(parsed.standardError.startsWith(QString::fromUtf8(c.problem)))
                << parsed.standardError.toStdString();
        // Every usage error ends with the same hint, whatever the problem was.
        EXPECT_TRUE(parsed.standardError.endsWith(
                QStringLiteral("Try 'orvandel-export --help' for more information.\n")));
        // Errors must stay out of standard output, where the exported data would otherwise go.
        EXPECT_TRUE(parsed.standardOutput.isEmpty());
    }
}

// Each limit given goes over the stored one; those not given stay as stored.
TEST(ExportOptions, LimitsGivenOverrideTheStoredOnes)
{
    // Lower and upper limit, delay in minutes and delay mode; the warning limits would follow in
    // the same order but are left at their defaults here.
    const stats::Limits stored{2.0, 8.0, 30, stats::DelayMode::Consecutive};
    const struct
    {
        std::initializer_list<const char *> arguments;
        // The stored limits after the given options have been laid over them.
        stats::Limits expected;
    } cases[] = {
        {{"--format", "summary"}, stored},
        {{"--lower=-18.5", "--delay", "0"}, {-18.5, 8.0, 0, stats::DelayMode::Consecutive}},
        {{"--upper", "25", "--delay-mode", "total"}, {2.0, 25.0, 30, stats::DelayMode::Total}},
        {{"--delay-mode=consecutive", "--delay", "90"}, {2.0, 8.0, 90, stats::DelayMode::Consecutive}},
        {{"--warn-lower", "3", "--warn-upper=7.5", "--warn-delay", "20", "--warn-delay-mode", "total"},
         {2.0, 8.0, 30, stats::DelayMode::Consecutive, 3.0, 7.5, 20, stats::DelayMode::Total}},
        {{"--warn-upper", "7", "--delay", "0"},
         {2.0, 8.0, 0, stats::DelayMode::Consecutive, std::nullopt, 7.0, 0, stats::DelayMode::Consecutive}},
    };
    for (const auto &c : cases) {
        const ParsedArguments result = parse(c.arguments);
        SCOPED_TRACE(result.standardError.toStdString());
        ASSERT_TRUE(result.options.has_value());
        // With --lower=-18.5 and --delay 0, the stored 2.0, 8.0, 30 become -18.5, 8.0, 0. The zero
        // replaces the 30, so a delay given as 0 has to be told apart from one not given. An alarm
        // option leaves the warning limits alone, and a warning option leaves the alarm limits
        // alone.
        EXPECT_EQ(c.expected, result.options->limits.appliedTo(stored));
    }
    // The warning options go over stored warning limits as the alarm's do.
    const stats::Limits warned{2.0, 8.0, 30, stats::DelayMode::Consecutive,
                               3.0, 7.0, 15, stats::DelayMode::Total};
    const ParsedArguments over = parse({"--warn-lower", "2.5", "--warn-delay-mode", "consecutive"});
    ASSERT_TRUE(over.options.has_value());
    // Only two of the four warning values were given: 3.0 becomes 2.5 and total becomes
    // consecutive, while 7.0 and 15 stay as stored.
    EXPECT_EQ((stats::Limits{2.0, 8.0, 30, stats::DelayMode::Consecutive, 2.5, 7.0, 15,
                             stats::DelayMode::Consecutive}),
              over.options->limits.appliedTo(warned));
    // A report is accepted here because a file is named; without -o the same format is a usage
    // error.
    const ParsedArguments report = parse({"-f", "report", "-o", "r.pdf", "--with-samples"});
    ASSERT_TRUE(report.options.has_value());
    EXPECT_EQ(OutputFormat::Report, report.options->format);
    EXPECT_TRUE(report.options->withSamples);
}

TEST(ExportOptions, HelpAndVersionGoToStandardOutputAndRunNothing)
{
    const ParsedArguments help = parse({"--help"});
    // No options but a success code: the caller tells this from wrong usage by the exit code, not
    // by the missing options.
    EXPECT_FALSE(help.options.has_value());
    EXPECT_EQ(help.exitCode, ExitCode::Written);
    // Picks out a few phrases, so the rest of the help can be reworded without touching this test.
    for (const char *part : {"--format <format>", "--output <file>", "130 interrupted",
                             "the time beyond a limit is the number of samples beyond it times the interval"})
        EXPECT_TRUE(help.standardOutput.contains(QLatin1String(part))) << part;

    const ParsedArguments version = parse({"--version"});
    EXPECT_FALSE(version.options.has_value());
    EXPECT_EQ(version.exitCode, ExitCode::Written);
    // The version first, then the licence and that there is no warranty.
    EXPECT_TRUE(version.standardOutput.startsWith(QStringLiteral(
            "orvandel-export 1.0\n"
            "Licence: GNU General Public License, version 3 or later (GPL-3.0-or-later).\n"
            "This is free software: you may pass it on and change it under that licence. "
            "There is NO WARRANTY, to the extent permitted by law.\n"
            "Built on Qt ")))
            << version.standardOutput.toStdString();
    // Together with the check on the beginning, this leaves only the Qt version in between
    // unchecked, so the test passes with whichever Qt it is built on.
    EXPECT_TRUE(version.standardOutput.endsWith(QStringLiteral(" (LGPL-3.0).\n")));
}

} // namespace
} // namespace orvandel::cli
