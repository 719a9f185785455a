#include "backgrounddownload.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace orvandel::app {

namespace {

// What the worker tells the window's side: that its message waits, or that
// it has ended. Both events are made on the window's thread before the worker
// starts, and the worker only posts them: nothing it made itself crosses to
// the window's thread but through `mutex`, which every checker of threads
// sees (Qt's queue of posted events locks in ways some cannot).
QEvent::Type messageEventType()
{
    static const int registered = QEvent::registerEventType();
    return QEvent::Type(registered);
}

QEvent::Type finishedEventType()
{
    static const int registered = QEvent::registerEventType();
    return QEvent::Type(registered);
}

} // namespace

// What the window's side and the worker share. The worker holds its own
// reference, so none of it goes while the worker may still use it.
struct BackgroundDownload::Shared
{
    std::shared_ptr<platform::DeviceAccessProvider> provider;
    download::RunControl control;
    bool reportProgress = true;

    std::mutex mutex;
    std::condition_variable messageDone;
    std::condition_variable ended;
    // Where reports go; null once the window's side has let the run go.
    // Reports are posted while `mutex` is held, so `listener` cannot be
    // destroyed under a report being posted; one still queued goes with it.
    BackgroundDownload *listener = nullptr;
    bool messageAnswered = false;
    QString message;
    // Posted at most once each, then Qt's.
    std::unique_ptr<QEvent> messageEvent{new QEvent(messageEventType())};
    std::unique_ptr<QEvent> finishedEvent{new QEvent(finishedEventType())};
    std::optional<download::DownloadResult> result;

    // On the worker.
    void showMessage(const QString &text)
    {
        std::unique_lock lock(mutex);
        if (!listener)
            return;
        messageAnswered = false;
        message = text;
        if (messageEvent)
            QCoreApplication::postEvent(listener, messageEvent.release());
        messageDone.wait(lock, [this] { return messageAnswered || !listener; });
    }

    void run()
    {
        download::DownloadResult outcome;
        try {
            outcome = download::download(
                *provider, [this](const QString &text) { showMessage(text); },
                reportProgress ? &control : nullptr);
        } catch (const std::exception &error) {
            outcome.error = QString::fromLocal8Bit(error.what());
        } catch (...) {
            outcome.error = download::unnamedFailureMessage();
        }
        {
            const std::lock_guard lock(mutex);
            result = std::move(outcome);
            if (listener)
                QCoreApplication::postEvent(listener, finishedEvent.release());
        }
        ended.notify_all();
    }
};

BackgroundDownload::BackgroundDownload(std::shared_ptr<platform::DeviceAccessProvider> provider,
                                       QObject *parent, bool reportProgress)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->provider = std::move(provider);
    m_shared->reportProgress = reportProgress;
    m_shared->listener = this;
    m_worker = std::thread([shared = m_shared] { shared->run(); });
}

BackgroundDownload::~BackgroundDownload()
{
    m_shared->control.requestCancel();
    bool ended = false;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->listener = nullptr;
        ended = m_shared->result.has_value();
    }
    m_shared->messageDone.notify_all();
    if (ended)
        m_worker.join();
    else
        m_worker.detach();
}

bool BackgroundDownload::event(QEvent *event)
{
    if (event->type() == finishedEventType()) {
        emit finished();
        return true;
    }
    if (event->type() == messageEventType()) {
        QString text;
        {
            const std::lock_guard lock(m_shared->mutex);
            text = m_shared->message;
        }
        emit messageRequested(text);
        return true;
    }
    return QObject::event(event);
}

const download::RunControl &BackgroundDownload::control() const
{
    return m_shared->control;
}

void BackgroundDownload::cancel()
{
    m_shared->control.requestCancel();
}

bool BackgroundDownload::hasEnded() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->result.has_value();
}

bool BackgroundDownload::waitForEnd(int millis) const
{
    std::unique_lock lock(m_shared->mutex);
    return m_shared->ended.wait_for(lock, std::chrono::milliseconds(millis),
                                    [this] { return m_shared->result.has_value(); });
}

download::DownloadResult BackgroundDownload::takeResult()
{
    const std::lock_guard lock(m_shared->mutex);
    download::DownloadResult result;
    if (m_shared->result)
        result = std::move(*m_shared->result);
    return result;
}

void BackgroundDownload::messageAnswered()
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->messageAnswered = true;
    }
    m_shared->messageDone.notify_all();
}

} // namespace orvandel::app
