/*
 * Records the window's acts in the archive's audit trail in the background. The public methods
 * pass record() a closure that makes the event, the archive entry's id and a closure that words a
 * failure; tell() pairs each result with the oldest queued Failure. The ids come from m_entries,
 * which remember() fills from the shelf's signals and entryIdOf() searches by identity of the log
 * object.
 */
#include "auditrecorder.h"

#include "app/archiveshelf.h"
#include "app/statuspanels.h"
#include "app/temperaturetablemodel.h"
#include "archive/archivelocation.h"
#include "archive/eventdetails.h"
#include "export/formatname.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace orvandel::app {

AuditRecorder::AuditRecorder(const TemperatureTableModel &model, ArchiveShelf &shelf, StatusPanels &panels,
                             QObject *parent)
    : QObject(parent), m_model(model), m_panels(panels), m_recorder(archive::archiveLocation())
{
    // Emitted once the window shows the opened log: the table's log is it.
    connect(&shelf, &ArchiveShelf::entryOpened, this, [this](qint64 id) { remember(m_model.sharedLog(), id); });
    connect(&shelf, &ArchiveShelf::entryKept, this, &AuditRecorder::remember);
    connect(&m_recorder, &archive::BackgroundRecorder::recorded, this, &AuditRecorder::tell);
}

void AuditRecorder::recordExport(const std::shared_ptr<const log::TemperatureLog> &log,
                                 exporting::Format format, const QString &path)
{
    // The event is made later on the worker, so the closure holds its own copies of the name and
    // path; the entry id is looked up now, while the log is at hand.
    record([name = exporting::formatName(format), path] { return archive::exportedEvent(name, path); },
           entryIdOf(log),
           [file = QFileInfo(path).fileName()](const QString &error) {
               return tr("Exported %1, but the export was not recorded in the archive's audit trail: %2")
                       .arg(file, error);
           });
}

void AuditRecorder::recordReport(const std::shared_ptr<const log::TemperatureLog> &log, const QString &path,
                                 const stats::Limits &limits)
{
    // The PDF is read back for its digest on the worker: a report with every
    // sample runs to many megabytes.
    record([path, limits] { return archive::reportWrittenEvent(path, limits); }, entryIdOf(log),
           [file = QFileInfo(path).fileName()](const QString &error) {
               return tr("Saved the report %1, but it was not recorded in the archive's audit trail: %2")
                       .arg(file, error);
           });
}

void AuditRecorder::recordLimits(const stats::Limits &before, const stats::Limits &after)
{
    record([before, after] { return archive::limitsChangedEvent(before, after); },
           entryIdOf(m_model.sharedLog()),
           [](const QString &error) {
               return tr("The limits were changed, but the change was not recorded in the archive's audit "
                         "trail: %1")
                       .arg(error);
           });
}

void AuditRecorder::remember(const std::shared_ptr<const log::TemperatureLog> &log, qint64 id)
{
    // Logs nobody holds any longer are forgotten, so the list stays as short
    // as the logs in use.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const auto &entry) { return entry.first.expired(); }),
                    m_entries.end());
    if (log)
        m_entries.emplace_back(log, id);
}

qint64 AuditRecorder::entryIdOf(const std::shared_ptr<const log::TemperatureLog> &log) const
{
    // Needed before the search: an expired entry locks to null and would equal a null log, giving
    // it a stale id.
    if (!log)
        return 0;
    // Newest first, so the last id remembered wins: a log noted as 7 and later as 12 gives 12.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (entry->first.lock() == log)
            return entry->second;
    }
    return 0;
}

void AuditRecorder::record(archive::BackgroundRecorder::Make make, qint64 entryId, Failure failure)
{
    // Queued before the recorder starts, so tell() finds it however soon the result comes.
    m_failures.push_back(std::move(failure));
    m_recorder.record(std::move(make), entryId);
}

void AuditRecorder::tell(const QString &error)
{
    Failure failure;
    if (!m_failures.empty()) {
        failure = std::move(m_failures.front());
        m_failures.pop_front();
    }
    if (!error.isEmpty()) {
        // With no Failure queued the bare reason is said. On success the panel is left alone, but
        // recorded() is emitted either way.
        const QString text = failure ? failure(error) : error;
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::fflush(stderr);
        m_panels.say(text);
    }
    emit recorded(error);
}

} // namespace orvandel::app
