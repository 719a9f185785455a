#include "backgroundcopy.h"

#include <QCoreApplication>
#include <QEvent>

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

// As with the export: the event is made on the window's thread, and the text
// crosses only through `mutex`.
struct BackgroundCopy::Shared
{
    std::shared_ptr<const log::TemperatureLog> log;
    std::vector<exporting::RowRange> rows;
    exporting::LogWriter writer;
    exporting::WriteControl control;

    std::mutex mutex;
    BackgroundCopy *listener = nullptr;
    std::unique_ptr<QEvent> finishedEvent{new QEvent(finishedEventType())};
    QString text;

    Shared(std::shared_ptr<const log::TemperatureLog> shared, std::vector<exporting::RowRange> selected,
           exporting::LogWriter logWriter)
        : log(std::move(shared)), rows(std::move(selected)), writer(std::move(logWriter))
    {
    }

    void run()
    {
        QString made = writer.text(*log, rows, &control);
        const std::lock_guard lock(mutex);
        text = std::move(made);
        if (listener && !control.stoppedByCancel())
            QCoreApplication::postEvent(listener, finishedEvent.release());
    }
};

BackgroundCopy::BackgroundCopy(std::shared_ptr<const log::TemperatureLog> log,
                               std::vector<exporting::RowRange> rows, exporting::LogWriter writer,
                               QObject *parent)
    : QObject(parent),
      m_shared(std::make_shared<Shared>(std::move(log), std::move(rows), std::move(writer)))
{
    m_shared->listener = this;
    m_worker = std::thread([shared = m_shared] { shared->run(); });
}

BackgroundCopy::~BackgroundCopy()
{
    m_shared->control.requestCancel();
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->listener = nullptr;
    }
    m_worker.join();
}

QString BackgroundCopy::takeText()
{
    const std::lock_guard lock(m_shared->mutex);
    return std::exchange(m_shared->text, QString());
}

bool BackgroundCopy::event(QEvent *event)
{
    if (event->type() == finishedEventType()) {
        emit finished();
        return true;
    }
    return QObject::event(event);
}

} // namespace orvandel::app
