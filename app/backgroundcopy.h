#pragma once

#include "backgroundjob.h"

#include "export/logwriter.h"
#include "export/writecontrol.h"
#include "log/temperaturelog.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace orvandel::app {

// The text Ctrl+C puts on the clipboard, made on a worker thread of its own:
// every row of a long log takes longer than a person waits for a key. It
// reads the log it was given, shared and never changed. Made and used on the
// window's thread; its end arrives there as a queued event.
class BackgroundCopy final : public QObject
{
    Q_OBJECT

public:
    // Starts at once: `rows` of `log` as `writer` writes them into a text.
    BackgroundCopy(std::shared_ptr<const log::TemperatureLog> log, std::vector<exporting::RowRange> rows,
                   exporting::LogWriter writer, QObject *parent = nullptr);
    // Stops the work and joins the worker, which stops within a few thousand rows.
    ~BackgroundCopy() override;
    BackgroundCopy(const BackgroundCopy &) = delete;
    BackgroundCopy &operator=(const BackgroundCopy &) = delete;

    // Once finished() has come: the text, moved out.
    QString takeText();

protected:
    bool event(QEvent *event) override;

signals:
    void finished();

private:
    void run();

    const std::shared_ptr<const log::TemperatureLog> m_log;
    const std::vector<exporting::RowRange> m_rows;
    const exporting::LogWriter m_writer;
    exporting::WriteControl m_control;
    // Under m_job's lock.
    QString m_text;
    // Last, so that it goes first: the worker has ended before the rest goes.
    BackgroundJob m_job;
};

} // namespace orvandel::app
