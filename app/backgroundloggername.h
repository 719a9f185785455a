#pragma once

#include "backgroundjob.h"

#include "archive/loggername.h"

#include <QObject>
#include <QString>

namespace orvandel::app {

// A logger's name and location read from the archive on a worker thread of
// its own: a server may take its connection's time to answer, and the
// window shows the log meanwhile. Made and used on the window's thread; its
// end arrives there as a queued event.
class BackgroundLoggerName final : public QObject
{
    Q_OBJECT

public:
    // Starts reading the logger at `address` from the archive at `location`.
    BackgroundLoggerName(const QString &location, const QString &address, QObject *parent = nullptr);

    const QString &address() const { return m_address; }
    // Once finished() has come: the logger as the archive keeps it (its
    // address alone when unnamed or unread) and why it could not be read.
    archive::LoggerName logger() const;
    QString error() const;

signals:
    void finished();

protected:
    bool event(QEvent *event) override;

private:
    const QString m_location;
    const QString m_address;
    // Under m_job's lock.
    archive::LoggerName m_logger;
    QString m_error;
    // Last, so that it goes first: the worker has ended before the rest goes.
    BackgroundJob m_job;
};

} // namespace orvandel::app
