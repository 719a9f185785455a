#pragma once

#include "archive/backgroundrecorder.h"
#include "export/logwriter.h"
#include "log/temperaturelog.h"
#include "stats/limits.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orvandel::app {

class ArchiveShelf;
class StatusPanels;
class TemperatureTableModel;

// What the window does that its archive's audit trail records: an export
// written, a report written, a change of limits. Each is recorded beside the
// window once done, against the archived entry the log came from (0 for a
// log that is none); one that cannot be recorded is said in the status panel
// and on standard error, and nothing waits for it.
class AuditRecorder final : public QObject
{
    Q_OBJECT

public:
    // The archive is the one at archive::archiveLocation() when this is
    // made, as the shelf's; `model`, `shelf` and `panels` must outlive this.
    AuditRecorder(const TemperatureTableModel &model, ArchiveShelf &shelf, StatusPanels &panels,
                  QObject *parent = nullptr);

    void recordExport(const std::shared_ptr<const log::TemperatureLog> &log, exporting::Format format,
                      const QString &path);
    void recordReport(const std::shared_ptr<const log::TemperatureLog> &log, const QString &path,
                      const stats::Limits &limits);
    // Against the entry the table shows, if any.
    void recordLimits(const stats::Limits &before, const stats::Limits &after);

signals:
    // One per act in turn: empty `error` once recorded, else why not.
    void recorded(const QString &error);

private:
    void remember(const std::shared_ptr<const log::TemperatureLog> &log, qint64 id);
    qint64 entryIdOf(const std::shared_ptr<const log::TemperatureLog> &log) const;
    // What the panel says if the record fails, from the reason.
    using Failure = std::function<QString(const QString &error)>;
    void record(archive::BackgroundRecorder::Make make, qint64 entryId, Failure failure);
    void tell(const QString &error);

    const TemperatureTableModel &m_model;
    StatusPanels &m_panels;
    // The logs known to be archived entries, for as long as anyone holds them.
    std::vector<std::pair<std::weak_ptr<const log::TemperatureLog>, qint64>> m_entries;
    // One per record asked for, in order: records end in the order they start.
    std::deque<Failure> m_failures;
    // Last, so that it goes first: what was asked for is recorded before the
    // rest goes.
    archive::BackgroundRecorder m_recorder;
};

} // namespace orvandel::app
