#pragma once

#include "backgroundjob.h"

#include "export/machinecsvreader.h"
#include "export/readcontrol.h"

#include <QObject>
#include <QString>

namespace orvandel::app {

// A file of CSV for programs read on a worker thread of its own, so the
// window stays live while a long one is loaded and parsed. Made and used on
// the window's thread; its end arrives there as a queued event.
class BackgroundRead final : public QObject
{
    Q_OBJECT

public:
    // Starts reading `path` at once.
    explicit BackgroundRead(const QString &path, QObject *parent = nullptr);
    // Cancels the read and joins the worker, which stops at its next check.
    ~BackgroundRead() override;
    BackgroundRead(const BackgroundRead &) = delete;
    BackgroundRead &operator=(const BackgroundRead &) = delete;

    const exporting::ReadControl &control() const { return m_control; }
    // The read stops at its next check, with neither a log nor an error.
    void cancel() { m_control.requestCancel(); }

    // Once finished() has come: what was read, moved out.
    exporting::MachineCsvReader::Result takeResult();

protected:
    bool event(QEvent *event) override;

signals:
    void finished();

private:
    void run();

    const QString m_path;
    exporting::ReadControl m_control;
    // Under m_job's lock.
    exporting::MachineCsvReader::Result m_result;
    // Last, so that it goes first: the worker has ended before the rest goes.
    BackgroundJob m_job;
};

} // namespace orvandel::app
