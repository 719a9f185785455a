#include "exportcommand.h"

#include "exitcode.h"
#include "interruptwatcher.h"
#include "progressline.h"
#include "tableview.h"

#include "export/logfile.h"
#include "export/logwriter.h"
#include "platform/deviceaccesserror.h"
#include "report/reportwriter.h"
#include "stats/limitssettings.h"
#include "stats/summaryjson.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIODevice>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

namespace orvandel::cli {

namespace {

// How often the main thread looks whether the download has ended: short
// beside any run, and nothing to a terminal's user.
constexpr int kEndPollMs = 10;

exporting::Format writerFormat(OutputFormat format)
{
    switch (format) {
    case OutputFormat::Spreadsheet:
        return exporting::Format::SpreadsheetCsv;
    case OutputFormat::Tsv:
        return exporting::Format::Tsv;
    case OutputFormat::Csv:
    case OutputFormat::Table:
    case OutputFormat::Summary:
    case OutputFormat::Report:
        break;
    }
    return exporting::Format::MachineCsv;
}

} // namespace

ExportCommand::ExportCommand(ExportOptions options, ProviderFactory createProvider,
                             CommandStreams streams, const stats::Limits &limits)
    : m_options(std::move(options)),
      m_createProvider(std::move(createProvider)),
      m_streams(streams),
      m_limits(limits)
{
}

ExportCommand::~ExportCommand() = default;

void ExportCommand::requestCancel()
{
    m_control.requestCancel();
}

void ExportCommand::say(const QString &text)
{
    showProgress(QString());
    m_streams.errors.write((text + u'\n').toUtf8());
}

// Redraws the line in place; an empty text clears it.
void ExportCommand::showProgress(const QString &text)
{
    if (!m_streams.progressLine || (text.isEmpty() && m_progressShown == 0))
        return;
    QString line = u'\r' + text;
    if (text.size() < m_progressShown)
        line += QString(m_progressShown - text.size(), u' ') + u'\r' + text;
    m_streams.errors.write(line.toUtf8());
    m_progressShown = text.size();
}

download::DownloadResult ExportCommand::downloadOnWorker(platform::DeviceAccessProvider &provider)
{
    download::DownloadResult result;
    std::atomic<bool> ended{false};
    // The worker hands nothing to Qt: it sets a flag this thread looks at, and
    // the join below makes its result visible here, in ways every checker of
    // threads can follow (Qt's queue of posted events locks in ways some cannot).
    std::thread worker([&] {
        try {
            result = download::download(provider, {}, &m_control);
        } catch (const platform::DeviceAccessError &error) {
            result.error = error.message();
        } catch (const std::exception &error) {
            result.error = QString::fromLocal8Bit(error.what());
        }
        ended.store(true, std::memory_order_release);
    });

    QEventLoop loop;
    QTimer endPoll;
    endPoll.setInterval(kEndPollMs);
    connect(&endPoll, &QTimer::timeout, &loop, [&] {
        if (ended.load(std::memory_order_acquire))
            loop.quit();
    });
    endPoll.start();
    QTimer progress;
    ReadingRate rate;
    QElapsedTimer elapsed;
    elapsed.start();
    if (m_streams.progressLine) {
        progress.setInterval(m_progressIntervalMs);
        connect(&progress, &QTimer::timeout, this, [&] {
            const download::RunProgress now = m_control.progress();
            rate.record(elapsed.elapsed(), now.samplesRead);
            showProgress(progressText(now, rate.samplesPerSecond()));
        });
        progress.start();
    }
    loop.exec();
    worker.join();
    showProgress(QString());
    return result;
}

int ExportCommand::run()
{
    std::unique_ptr<platform::DeviceAccessProvider> provider;
    try {
        provider = m_createProvider();
    } catch (const platform::DeviceAccessError &error) {
        say(error.message());
        return ExitCode::Failed;
    }
    if (m_control.isCancelRequested() || InterruptWatcher::interrupted()) {
        say(tr("Interrupted; nothing was written."));
        return ExitCode::Interrupted;
    }
    return finish(downloadOnWorker(*provider));
}

int ExportCommand::finish(const download::DownloadResult &result)
{
    // Also a run that had finished when the interruption came: the user
    // asked for nothing to be written.
    if (result.cancelled || m_control.isCancelRequested() || InterruptWatcher::interrupted()) {
        say(tr("Interrupted; nothing was written."));
        return ExitCode::Interrupted;
    }
    if (result.noDevice) {
        say(download::noDeviceMessage());
        return ExitCode::NoDevice;
    }
    if (!result.log && !result.error.isEmpty()) {
        say(result.error);
        return ExitCode::Failed;
    }
    // An empty log is written too: its header alone tells a script that the
    // logger holds nothing yet.
    const QString writeError = writeLog(result.log ? *result.log : log::TemperatureLog());
    if (!writeError.isEmpty()) {
        say(writeError);
        return ExitCode::Failed;
    }
    // The log was read whole but the adapter was not given back: what was
    // read is kept, and the failure still shows in the exit code.
    if (!result.error.isEmpty()) {
        say(result.error);
        return ExitCode::Failed;
    }
    return ExitCode::Written;
}

QString ExportCommand::writeLog(const log::TemperatureLog &log)
{
    const QLocale locale;
    if (m_options.format == OutputFormat::Report) {
        const stats::LogStatistics statistics(log, m_limits);
        return report::ReportWriter(statistics,
                                    {QCoreApplication::applicationName(),
                                     QCoreApplication::applicationVersion(),
                                     QDateTime::currentDateTime(), locale, m_options.withSamples})
                .write(m_options.outputPath);
    }
    const auto write = [&](QIODevice &device) {
        if (m_options.format == OutputFormat::Table)
            return writeTableView(log, locale, device);
        if (m_options.format == OutputFormat::Summary) {
            const QByteArray json = stats::summaryJson(stats::LogStatistics(log, m_limits));
            return device.write(json) == json.size();
        }
        return exporting::LogWriter(writerFormat(m_options.format), locale).write(log, device);
    };
    if (!m_options.outputPath.isEmpty())
        return exporting::writeFileWhole(m_options.outputPath, write);
    if (!write(m_streams.output))
        return tr("Cannot write to standard output: %1").arg(m_streams.output.errorString());
    return {};
}

int runExportProgram(const QStringList &arguments, const ExportCommand::ProviderFactory &createProvider,
                     CommandStreams streams, InterruptWatcher *interrupts,
                     const stats::Limits &storedLimits)
{
    ParsedArguments parsed = parseArguments(arguments);
    stats::Limits limits;
    if (parsed.options) {
        limits = parsed.options->limits.appliedTo(storedLimits);
        if (!stats::isOrdered(limits.lower, limits.upper)) {
            parsed = usageError(ExportCommand::tr("The lower limit, %1 °C, is not below the upper limit, %2 °C.")
                                        .arg(stats::limitText(*limits.lower),
                                             stats::limitText(*limits.upper)));
        }
    }
    if (!parsed.options) {
        streams.output.write(parsed.standardOutput.toUtf8());
        streams.errors.write(parsed.standardError.toUtf8());
        return parsed.exitCode;
    }
    ExportCommand command(*parsed.options, createProvider, streams, limits);
    if (interrupts)
        QObject::connect(interrupts, &InterruptWatcher::interruptRequested, &command,
                         &ExportCommand::requestCancel);
    return command.run();
}

} // namespace orvandel::cli
