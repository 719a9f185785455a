#pragma once

#include "export/logwriter.h"
#include "export/writecontrol.h"
#include "log/temperaturelog.h"

#include <QObject>
#include <QString>

#include <memory>
#include <thread>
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
    struct Shared;

    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
};

} // namespace orvandel::app
