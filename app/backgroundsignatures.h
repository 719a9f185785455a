#pragma once

#include "backgroundjob.h"

#include "archive/archive.h"

#include <QObject>
#include <QString>

namespace orvandel::app {

// An archived download's signatures read on a worker thread of its own: the
// archive checks each against the entry's samples, which takes as long as
// the entry is long. Made and used on the window's thread; its end arrives
// there as a queued event.
class BackgroundSignatures final : public QObject
{
    Q_OBJECT

public:
    // Starts reading entry `id` of the archive at `location` at once.
    BackgroundSignatures(const QString &location, qint64 id, QObject *parent = nullptr);

    qint64 entryId() const { return m_id; }
    // Once finished() has come: what was read, moved out.
    archive::Archive::Signatures takeResult();

signals:
    void finished();

protected:
    bool event(QEvent *event) override;

private:
    const QString m_location;
    const qint64 m_id;
    // Under m_job's lock.
    archive::Archive::Signatures m_result;
    // Last, so that it goes first: the worker has ended before the rest goes.
    BackgroundJob m_job;
};

} // namespace orvandel::app
