#include "exportcommand.h"

#include "archivelisting.h"
#include "audittrail.h"
#include "echooff.h"
#include "exitcode.h"
#include "interruptwatcher.h"
#include "loggerjson.h"
#include "outputevent.h"
#include "progressline.h"
#include "signaturejson.h"
#include "stoppableoutput.h"

#include "archive/archive.h"
#include "archive/archivelocation.h"
#include "archive/keeping.h"
#include "archive/serveraddress.h"
#include "archive/signer.h"
#include "archive/store.h"
#include "export/logfile.h"
#include "export/logwriter.h"
#include "platform/deviceaccesserror.h"
#include "report/reportwriter.h"
#include "stats/limitssettings.h"
#include "stats/statisticstexts.h"
#include "stats/summaryjson.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

void ExportCommand::printToStandardError(const QString &text)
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
    std::thread worker;
    {
        // Interruptions are for this thread; the worker inherits their being held back.
        const InterruptsHeldBack heldBack;
        worker = std::thread([&] {
            try {
                result = download::download(provider, {}, &m_control);
            } catch (const platform::DeviceAccessError &error) {
                result.error = error.message();
            } catch (const std::exception &error) {
                result.error = QString::fromLocal8Bit(error.what());
            } catch (...) {
                // A component may throw anything; the run still ends in words.
                result.error = download::unnamedFailureMessage();
            }
            ended.store(true, std::memory_order_release);
        });
    }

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
    // What is in the archive needs no device: the component is not loaded.
    if (m_options.listArchive)
        return listArchive();
    if (m_options.fromArchive)
        return writeFromArchive(*m_options.fromArchive);
    if (m_options.sendWaiting)
        return sendWaiting();
    if (m_options.auditTrail)
        return writeAuditTrail();
    if (m_options.verifyArchive)
        return verifyArchive();
    if (m_options.sign)
        return signEntry(*m_options.sign);
    if (m_options.nameLogger)
        return nameLogger(*m_options.nameLogger);

    std::unique_ptr<platform::DeviceAccessProvider> provider;
    try {
        provider = m_createProvider();
    } catch (const platform::DeviceAccessError &error) {
        printToStandardError(error.message());
        return ExitCode::Failed;
    } catch (const std::exception &error) {
        printToStandardError(QString::fromLocal8Bit(error.what()));
        return ExitCode::Failed;
    } catch (...) {
        printToStandardError(download::unnamedFailureMessage());
        return ExitCode::Failed;
    }
    if (!provider) {
        printToStandardError(tr("The device-access component gave no provider."));
        return ExitCode::Failed;
    }
    if (stopRequested())
        return stopped();
    return finish(downloadOnWorker(*provider));
}

int ExportCommand::finish(const download::DownloadResult &result)
{
    // Stopped before the log was read whole: there is nothing to keep.
    if (result.cancelled)
        return stopped();
    if (result.noDevice) {
        printToStandardError(download::noDeviceMessage());
        return ExitCode::NoDevice;
    }
    if (!result.log && !result.error.isEmpty()) {
        printToStandardError(result.error);
        return ExitCode::Failed;
    }
    // A log read whole is a record: it is kept even when the output fails or
    // the user stops the writing, as the logger may be cleared next. The user
    // asked for nothing to be written, also when the interruption came after
    // the download had ended.
    const auto keep = [&] { return result.log && m_options.keepInArchive && keepInArchive(*result.log); };
    if (stopRequested())
        return stopped(keep());
    // An empty log is written too: its header alone tells a script that the
    // logger holds nothing yet.
    const QString writeError = writeLog(result.log ? *result.log : log::TemperatureLog());
    const bool kept = keep();
    if (!writeError.isEmpty()) {
        // Stopped while writing: the write failed on purpose. An interruption
        // that comes once the file is in place is too late to undo it, and
        // the log stands written.
        if (stopRequested())
            return stopped(kept);
        printToStandardError(writeError);
        return ExitCode::Failed;
    }
    if (kept) {
        archive::Archive keptIn(m_keptIn);
        recordOutput(keptIn, m_keptId);
    }
    // The log was read whole but the adapter was not given back: what was
    // read is kept, and the failure still shows in the exit code.
    if (!result.error.isEmpty()) {
        printToStandardError(result.error);
        return ExitCode::Failed;
    }
    return ExitCode::Written;
}

bool ExportCommand::stopRequested() const
{
    return m_control.isCancelRequested() || InterruptWatcher::interrupted();
}

int ExportCommand::stopped(bool kept)
{
    printToStandardError(kept ? tr("Interrupted; nothing was written. The download was read whole "
                                   "and kept in the archive.")
                              : tr("Interrupted; nothing was written."));
    return interruptedExitCode(InterruptWatcher::signalNumber());
}

QString ExportCommand::writeLog(const log::TemperatureLog &log,
                                const std::optional<std::vector<archive::Signature>> &signatures,
                                const archive::ArchiveEntry *entry)
{
    const QLocale locale;
    // An archived entry names its logger as it was read; a download is looked up.
    const auto logger = [&] {
        return entry ? archive::LoggerName{entry->deviceAddress, entry->loggerName, entry->loggerLocation}
                     : namedLogger(log.deviceAddress());
    };
    if (m_options.format == OutputFormat::Report) {
        const stats::LogStatistics statistics(log, m_limits);
        const archive::LoggerName named = logger();
        // The report asks for an interruption after each page; stopped, it
        // leaves the file as it was, which is a failed write here.
        exporting::WriteControl control;
        control.setCancelPoll(&InterruptWatcher::interrupted);
        report::ReportWriter writer(statistics,
                                    {QCoreApplication::applicationName(),
                                     QCoreApplication::applicationVersion(),
                                     QDateTime::currentDateTime(), locale, m_options.withSamples,
                                     named.name, named.location, m_options.unit});
        if (entry && signatures) {
            report::SignedRecord record{entry->id, entry->digest, entry->workstation, entry->user,
                                        entry->downloadedMsecsSinceEpoch, {}};
            for (const archive::Signature &signature : *signatures)
                record.signatures.push_back({archive::SignatureText::shown(signature),
                                             archive::SignatureText::assessment(signature)});
            writer.setSignedRecord(std::move(record));
        }
        const QString error = writer.write(m_options.outputPath, &control);
        if (control.stoppedByCancel())
            return tr("Cannot write %1: interrupted").arg(m_options.outputPath);
        return error;
    }
    // The writer runs on this thread, so no event tells it of an interruption:
    // it asks for one every few thousand rows, in the table's first pass too,
    // which writes nothing, and the output fails at the next chunk once one
    // has come.
    return writeWhole([&](QIODevice &device) {
        if (m_options.format == OutputFormat::Summary) {
            QByteArray json =
                    summaryWithLogger(stats::summaryJson(stats::LogStatistics(log, m_limits), m_options.unit),
                                      logger());
            if (signatures)
                json = summaryWithSignatures(json, *signatures);
            return device.write(json) == json.size();
        }
        StoppableOutput output(device, [this] { return stopRequested(); });
        exporting::WriteControl control;
        control.setCancelPoll(&InterruptWatcher::interrupted);
        return exporting::LogWriter(writerFormat(m_options.format), locale, m_options.unit).write(log, output, &control)
                && !stopRequested();
    });
}

QString ExportCommand::writeWhole(const std::function<bool(QIODevice &)> &write)
{
    if (!m_options.outputPath.isEmpty())
        return exporting::writeFileWhole(m_options.outputPath, write);
    if (!write(m_streams.output))
        return tr("Cannot write to standard output: %1").arg(m_streams.output.errorString());
    return {};
}

// A download that cannot be kept is still written: the reason is said, and
// the exit code stays that of the output.
bool ExportCommand::keepInArchive(const log::TemperatureLog &log)
{
    archive::Keeping keeping(archive::archiveLocation(), archive::localArchivePath());
    const archive::Archive::Saved saved =
            keeping.keep(log, QCoreApplication::applicationVersion(), QDateTime::currentMSecsSinceEpoch());
    for (const qint64 id : saved.damagedIds)
        printToStandardError(archive::Archive::damagedText(id));
    if (!saved.error.isEmpty())
        printToStandardError(saved.error);
    if (saved.waitingToSend)
        printToStandardError(archive::Keeping::outcomeText(saved));
    if (!saved.error.isEmpty() && !saved.waitingToSend)
        return false;
    m_keptIn = saved.waitingToSend ? archive::localArchivePath() : archive::archiveLocation();
    m_keptId = saved.id;
    return true;
}

void ExportCommand::recordOutput(archive::Archive &archive, qint64 id)
{
    const archive::EventDetails event = outputEvent(m_options, m_limits);
    const QString error = event.error.isEmpty()
            ? archive.record(event.kind, id, event.details)
            : event.error;
    if (!error.isEmpty())
        printToStandardError(tr("Written, but not recorded in the archive's audit trail: %1").arg(error));
}

int ExportCommand::sendWaiting()
{
    archive::Keeping keeping(archive::archiveLocation(), archive::localArchivePath());
    const archive::Keeping::Sending sending = keeping.sendWaiting();
    if (sending.left == 0 && sending.error.isEmpty())
        return ExitCode::Written;
    printToStandardError(sending.error);
    printToStandardError(tr("%n download(s) still wait to be sent to the server", nullptr, sending.left));
    return ExitCode::Failed;
}

// Listing and reading back make nothing: opening a mistyped path would make
// its folders and an empty archive, and list nothing as if all were well.
bool ExportCommand::archiveIsThere(const QString &location)
{
    if (archive::isServerLocation(location) || QFileInfo::exists(location))
        return true;
    printToStandardError(tr("No archive at %1").arg(QDir::toNativeSeparators(location)));
    return false;
}

int ExportCommand::listArchive()
{
    const QString location = archive::archiveLocation();
    if (!archiveIsThere(location))
        return ExitCode::Failed;
    archive::Archive archive(location);
    const archive::Archive::Listing listing = archive.list();
    const archive::Archive::Signatures signatures = archive.allSignatures();
    for (const QString &error : {listing.error, signatures.error}) {
        if (!error.isEmpty()) {
            printToStandardError(error);
            return ExitCode::Failed;
        }
    }
    const QLocale locale;
    const QString writeError = writeWhole([&](QIODevice &device) {
        if (m_options.format == OutputFormat::Table)
            return writeArchiveTable(listing.entries, signatures.signatures, locale, device);
        return writeArchiveCsv(listing.entries, signatures.signatures, device);
    });
    if (!writeError.isEmpty()) {
        printToStandardError(writeError);
        return ExitCode::Failed;
    }
    return ExitCode::Written;
}

int ExportCommand::writeFromArchive(qint64 id)
{
    const QString location = archive::archiveLocation();
    if (!archiveIsThere(location))
        return ExitCode::Failed;
    archive::Archive archive(location);
    const archive::Archive::Opened opened = archive.read(id);
    if (!opened.log) {
        printToStandardError(opened.error);
        return ExitCode::Failed;
    }
    std::optional<std::vector<archive::Signature>> signatures;
    if (m_options.format == OutputFormat::Summary || m_options.format == OutputFormat::Report) {
        archive::Archive::Signatures found = archive.signatures(id);
        if (!found.error.isEmpty()) {
            printToStandardError(found.error);
            return ExitCode::Failed;
        }
        signatures = std::move(found.signatures);
    }
    const QString writeError = writeLog(*opened.log, signatures, &opened.entry);
    if (!writeError.isEmpty()) {
        if (stopRequested())
            return stopped();
        printToStandardError(writeError);
        return ExitCode::Failed;
    }
    recordOutput(archive, id);
    return ExitCode::Written;
}

int ExportCommand::writeAuditTrail()
{
    const QString location = archive::archiveLocation();
    if (!archiveIsThere(location))
        return ExitCode::Failed;
    archive::Archive archive(location);
    const archive::Archive::Events trail = archive.events();
    if (!trail.error.isEmpty()) {
        printToStandardError(trail.error);
        return ExitCode::Failed;
    }
    const QString writeError = writeWhole([&](QIODevice &device) {
        if (m_options.format == OutputFormat::Table)
            return writeAuditTable(trail.events, QLocale(), device);
        return writeAuditCsv(trail.events, device);
    });
    if (!writeError.isEmpty()) {
        printToStandardError(writeError);
        return ExitCode::Failed;
    }
    return ExitCode::Written;
}

int ExportCommand::verifyArchive()
{
    const QString location = archive::archiveLocation();
    if (!archiveIsThere(location))
        return ExitCode::Failed;
    archive::Archive archive(location);
    const archive::Archive::Verification verification = archive.verify();
    if (!verification.failure.isEmpty()) {
        printToStandardError(verification.failure);
        return ExitCode::Failed;
    }
    const QString intact = tr("The archive is intact: %1 entries, %2 events, %3 signatures")
                                   .arg(verification.entries)
                                   .arg(verification.events)
                                   .arg(verification.signatures)
            + u'\n';
    if (m_streams.output.write(intact.toUtf8()) < 0) {
        printToStandardError(tr("Cannot write to standard output: %1").arg(m_streams.output.errorString()));
        return ExitCode::Failed;
    }
    return ExitCode::Written;
}

// A local archive is refused before the password is read: no one waits to
// type it for nothing.
int ExportCommand::signEntry(const archive::SignatureRequest &request)
{
    const QString location = archive::archiveLocation();
    if (!archive::isServerLocation(location)) {
        printToStandardError(archive::Signer::needsServerText());
        return ExitCode::Failed;
    }
    QString password = readPassword(archive::ServerAddress(location).user());
    const archive::Signer::Outcome outcome = archive::Signer(location).sign(request, password);
    password.fill(u'\0');
    if (!outcome.notRecorded.isEmpty())
        printToStandardError(tr("Not recorded in the archive's audit trail: %1").arg(outcome.notRecorded));
    if (!outcome.isSigned) {
        printToStandardError(outcome.error);
        return ExitCode::Failed;
    }
    return ExitCode::Written;
}

int ExportCommand::nameLogger(const ExportOptions::Naming &naming)
{
    const QString location = archive::archiveLocation();
    if (!archiveIsThere(location))
        return ExitCode::Failed;
    archive::Archive archive(location);
    if (const QString error = archive.nameLogger(naming.address, naming.name, naming.location);
        !error.isEmpty()) {
        printToStandardError(error);
        return ExitCode::Failed;
    }
    QString error;
    const archive::LoggerName named = archive.logger(naming.address.toUpper(), error);
    const QString said = error.isEmpty()
            ? tr("Named: %1").arg(stats::StatisticsTexts::loggerText(named.address, named.name,
                                                                     named.location))
            : tr("Named: %1").arg(naming.address.toUpper());
    if (m_streams.output.write((said + u'\n').toUtf8()) < 0) {
        printToStandardError(tr("Cannot write to standard output: %1").arg(m_streams.output.errorString()));
        return ExitCode::Failed;
    }
    return ExitCode::Written;
}

archive::LoggerName ExportCommand::namedLogger(const QString &address)
{
    archive::LoggerName logger{address, {}, {}};
    const QString location = archive::archiveLocation();
    // Looking makes nothing: no archive is made for a name it cannot hold.
    // One that cannot be opened leaves the name out; keeping the download says why.
    if (!archive::isLoggerAddress(address)
        || (!archive::isServerLocation(location) && !QFileInfo(location).isFile()))
        return logger;
    archive::Archive archive(location);
    if (!archive.isOpen())
        return logger;
    QString error;
    logger = archive.logger(address, error);
    // The summary is written all the same, without the name it could not read.
    if (!error.isEmpty())
        printToStandardError(tr("The logger's name could not be read: %1").arg(error));
    return logger;
}

QString ExportCommand::readPassword(const QString &role)
{
    if (!m_streams.input)
        return {};
    const auto *file = qobject_cast<QFile *>(m_streams.input);
    const EchoOff hidden(file ? file->handle() : -1);
    // A person at a terminal is asked; a pipe is read without a word.
    if (hidden.isTerminal())
        m_streams.errors.write(tr("Password for %1: ").arg(role).toUtf8());
    QByteArray line = m_streams.input->readLine();
    if (hidden.isTerminal())
        m_streams.errors.write("\n");
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    QString password = QString::fromUtf8(line);
    line.fill('\0');
    return password;
}

int runExportProgram(const QStringList &arguments, const ExportCommand::ProviderFactory &createProvider,
                     CommandStreams streams, InterruptWatcher *interrupts,
                     const stats::Limits &storedLimits)
{
    ParsedArguments parsed = parseArguments(arguments);
    stats::Limits limits;
    if (parsed.options) {
        limits = parsed.options->limits.appliedTo(storedLimits);
        const log::TemperatureUnit unit = parsed.options->unit;
        const auto shown = [unit](double celsius) {
            return QLocale::c().toString(log::inUnitToSignificant(celsius, unit, 15), 'g', 15) + u' '
                   + log::unitSymbol(unit);
        };
        if (!stats::isOrdered(limits.lower, limits.upper)) {
            parsed = usageError(ExportCommand::tr("The lower limit, %1, is not below the upper limit, %2.")
                                        .arg(shown(*limits.lower), shown(*limits.upper)));
        } else if (!stats::isOrdered(limits.warningLower, limits.warningUpper)) {
            parsed = usageError(ExportCommand::tr("The lower warning limit, %1, is not below the "
                                                  "upper warning limit, %2.")
                                        .arg(shown(*limits.warningLower), shown(*limits.warningUpper)));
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
