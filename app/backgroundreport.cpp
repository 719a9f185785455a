#include "backgroundreport.h"

#include "stats/logstatistics.h"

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

// What the window's side and the worker share. As with the export, the event
// the worker posts is made on the window's thread, and nothing the worker
// made crosses but through `mutex`.
struct BackgroundReport::Shared
{
    std::shared_ptr<const log::TemperatureLog> log;
    stats::Limits limits;
    report::ReportSettings settings;
    QString path;
    exporting::WriteControl control;

    std::mutex mutex;
    // Null once the window's side has let the report go.
    BackgroundReport *listener = nullptr;
    std::unique_ptr<QEvent> finishedEvent{new QEvent(finishedEventType())};
    Outcome outcome;

    Shared(std::shared_ptr<const log::TemperatureLog> shared, const stats::Limits &judgedBy,
           report::ReportSettings reportSettings, QString file)
        : log(std::move(shared)), limits(judgedBy), settings(std::move(reportSettings)),
          path(std::move(file))
    {
    }

    void run()
    {
        Outcome result;
        try {
            // The statistics are the worker's own: the window's follow its
            // limits and its next log.
            const stats::LogStatistics statistics(*log, limits);
            if (control.isCancelRequested())
                control.stopForCancel();
            else
                result.error = report::ReportWriter(statistics, settings).write(path, &control);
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

BackgroundReport::BackgroundReport(std::shared_ptr<const log::TemperatureLog> log,
                                   const stats::Limits &limits, report::ReportSettings settings,
                                   QString path, QObject *parent)
    : QObject(parent),
      m_shared(std::make_shared<Shared>(std::move(log), limits, std::move(settings), std::move(path)))
{
    m_shared->listener = this;
    m_worker = std::thread([shared = m_shared] { shared->run(); });
}

BackgroundReport::~BackgroundReport()
{
    m_shared->control.requestCancel();
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->listener = nullptr;
    }
    m_worker.join();
}

const exporting::WriteControl &BackgroundReport::control() const
{
    return m_shared->control;
}

void BackgroundReport::cancel()
{
    m_shared->control.requestCancel();
}

BackgroundReport::Outcome BackgroundReport::outcome() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->outcome;
}

bool BackgroundReport::event(QEvent *event)
{
    if (event->type() == finishedEventType()) {
        emit finished();
        return true;
    }
    return QObject::event(event);
}

} // namespace orvandel::app
