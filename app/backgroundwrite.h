#pragma once

#include "backgroundjob.h"

#include "export/writecontrol.h"

#include <QObject>
#include <QString>

#include <functional>

namespace orvandel::app {

// One file written on a worker thread of its own (an export, a report), so
// the window stays live while a long log is written. The write holds what
// it writes from, shared and never changed, so a download or a change of
// settings meanwhile does not change the file. Made and used on the
// window's thread; its end arrives there as a queued event.
class BackgroundWrite final : public QObject
{
    Q_OBJECT

public:
    struct Outcome final
    {
        // Empty when the file was written or nothing was.
        QString error;
        // Stopped by cancel(): nothing was written, no temporary file is left.
        bool cancelled = false;
    };

    // Runs on the worker with the write's control: the error, empty when the
    // file was written or the write stopped for a cancel.
    using Write = std::function<QString(exporting::WriteControl &control)>;

    // Starts the write at once.
    explicit BackgroundWrite(Write write, QObject *parent = nullptr);
    // Cancels the write and joins the worker, which stops at its next check.
    ~BackgroundWrite() override;
    BackgroundWrite(const BackgroundWrite &) = delete;
    BackgroundWrite &operator=(const BackgroundWrite &) = delete;

    const exporting::WriteControl &control() const;
    // The write stops at its next check; the file is then left as it was.
    void cancel();

    // Once finished() has come.
    Outcome outcome() const;

protected:
    bool event(QEvent *event) override;

signals:
    void finished();

private:
    void run();

    const Write m_write;
    exporting::WriteControl m_control;
    // Under m_job's lock.
    Outcome m_outcome;
    // Last, so that it goes first: the worker has ended before the rest goes.
    BackgroundJob m_job;
};

} // namespace orvandel::app
