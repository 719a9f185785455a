#pragma once

#include "archive/archiveentry.h"
#include "cli/exportoptions.h"
#include "download/download.h"
#include "download/runcontrol.h"
#include "platform/deviceaccessprovider.h"
#include "stats/limits.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

namespace orvandel::archive {
class Archive;
}

namespace orvandel::cli {

class InterruptWatcher;

// Where the command writes: the log to `output` (standard output, unless the
// options name a file), errors and the progress line to `errors`.
struct CommandStreams final
{
    QIODevice &output;
    QIODevice &errors;
    // The progress line is for a person watching a terminal; a log or a pipe
    // gets nothing but errors.
    bool progressLine = false;
    // Where --password-stdin reads its line; none, no password.
    QIODevice *input = nullptr;
};

// One run of orvandel-export: the device component's provider created, the
// log of the first logger downloaded on a worker thread while this thread
// keeps the progress line and listens for an interruption, then the log
// written whole. Returns the exit code (exitcode.h).
class ExportCommand final : public QObject
{
    Q_OBJECT

public:
    using ProviderFactory = std::function<std::unique_ptr<platform::DeviceAccessProvider>()>;

    // `limits` judge the log for the summary and the report.
    ExportCommand(ExportOptions options, ProviderFactory createProvider, CommandStreams streams,
                  const stats::Limits &limits = {});
    ~ExportCommand() override;

    // How often the progress line is redrawn.
    void setProgressIntervalMs(int ms) { m_progressIntervalMs = ms; }

    int run();

    // Stops the download at its next step, or the writing; nothing is written
    // then. A log already read whole is still kept.
    void requestCancel();

private:
    download::DownloadResult downloadOnWorker(platform::DeviceAccessProvider &provider);
    // False, having said so, when `location` is a path where no file is.
    bool archiveIsThere(const QString &location);
    int listArchive();
    int writeFromArchive(qint64 id);
    int sendWaiting();
    int writeAuditTrail();
    int verifyArchive();
    int signEntry(const archive::SignatureRequest &request);
    int nameLogger(const ExportOptions::Naming &naming);
    // The logger at `address` as the archive names it, for the summary;
    // the address alone where the archive has no name or is not there.
    archive::LoggerName namedLogger(const QString &address);
    // The first line of the command's input without its line end; asked
    // for, and not shown, on a terminal.
    QString readPassword(const QString &role);
    // True when kept, on the server or on this computer to be sent; notes
    // where in m_keptIn and m_keptId.
    bool keepInArchive(const log::TemperatureLog &log);
    // Records the log just written out in the audit trail of `archive`, on
    // entry `id`; a failure is said on standard error and changes nothing else.
    void recordOutput(archive::Archive &archive, qint64 id);
    int finish(const download::DownloadResult &result);
    // A cancel request or an interruption, also one the event loop has not seen yet.
    bool stopRequested() const;
    // `kept`: the download had been read whole and was kept before the end.
    int stopped(bool kept = false);
    // An archived entry's `signatures` go into the summary, and with the
    // `entry` into the report.
    QString writeLog(const log::TemperatureLog &log,
                     const std::optional<std::vector<archive::Signature>> &signatures = std::nullopt,
                     const archive::ArchiveEntry *entry = nullptr);
    // A line on standard error, after clearing the progress line.
    void printToStandardError(const QString &text);
    QString writeWhole(const std::function<bool(QIODevice &)> &write);
    void showProgress(const QString &text);

    ExportOptions m_options;
    ProviderFactory m_createProvider;
    CommandStreams m_streams;
    download::RunControl m_control;
    stats::Limits m_limits;
    // The archive and entry the download was kept in; empty when it was not.
    QString m_keptIn;
    qint64 m_keptId = 0;
    int m_progressIntervalMs = 200;
    qsizetype m_progressShown = 0; // characters of the progress line on screen
};

// The whole program after QCoreApplication is set up: the command line read,
// then the command run. `interrupts`, when given, cancels the run. The
// limits given on the command line go over `storedLimits`.
int runExportProgram(const QStringList &arguments, const ExportCommand::ProviderFactory &createProvider,
                     CommandStreams streams, InterruptWatcher *interrupts,
                     const stats::Limits &storedLimits = {});

} // namespace orvandel::cli
