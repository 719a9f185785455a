#include "backgroundexport.h"

#include "export/logfile.h"

#include <QCoreApplication>
#include <QEvent>

#include <exception>
#include <mutex>
#include <utility>

namespace orvandel::app {

namespace {

QEvent::Type finishedEventType()
{
    static const int registered = QEvent::registerEventType();
    return QEvent::Type(registered);
}

} // namespace

// What the window's side and the worker share. As with the download, the
// event the worker posts is made on the window's thread, and nothing the
// worker made crosses but through `mutex`.
struct BackgroundExport::Shared
{
    std::shared_ptr<const log::TemperatureLog> log;
    QString path;
    exporting::LogWriter writer;
    exporting::WriteControl control;

    std::mutex mutex;
    // Null once the window's side has let the export go.
    BackgroundExport *listener = nullptr;
    std::unique_ptr<QEvent> finishedEvent{new QEvent(finishedEventType())};
    Outcome outcome;

    Shared(std::shared_ptr<const log::TemperatureLog> shared, QString file, exporting::LogWriter logWriter)
        : log(std::move(shared)), path(std::move(file)), writer(std::move(logWriter))
    {
    }

    void run()
    {
        Outcome result;
        try {
            result.error = exporting::writeLogFile(path, *log, writer, &control);
            result.cancelled = control.stoppedByCancel();
        } catch (const std::exception &error) {
            result.error = QString::fromLocal8Bit(error.what());
        }
        const std::lock_guard lock(mutex);
        outcome = std::move(result);
        if (listener)
            QCoreApplication::postEvent(listener, finishedEvent.release());
    }
};

BackgroundExport::BackgroundExport(std::shared_ptr<const log::TemperatureLog> log, QString path,
                                   exporting::LogWriter writer, QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>(std::move(log), std::move(path), std::move(writer)))
{
    m_shared->listener = this;
    m_worker = std::thread([shared = m_shared] { shared->run(); });
}

BackgroundExport::~BackgroundExport()
{
    m_shared->control.requestCancel();
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->listener = nullptr;
    }
    m_worker.join();
}

const exporting::WriteControl &BackgroundExport::control() const
{
    return m_shared->control;
}

void BackgroundExport::cancel()
{
    m_shared->control.requestCancel();
}

BackgroundExport::Outcome BackgroundExport::outcome() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->outcome;
}

bool BackgroundExport::event(QEvent *event)
{
    if (event->type() == finishedEventType()) {
        emit finished();
        return true;
    }
    return QObject::event(event);
}

} // namespace orvandel::app
