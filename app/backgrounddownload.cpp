#include "backgrounddownload.h"

#include <QMetaObject>
#include <QPointer>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace orvandel::app {

// What the window's side and the worker share. The worker holds its own
// reference, so none of it goes while the worker may still use it.
struct BackgroundDownload::Shared
{
    std::shared_ptr<platform::DeviceAccessProvider> provider;
    download::RunControl control;
    bool reportProgress = true;

    std::mutex mutex;
    std::condition_variable messageDone;
    // Where reports go; null once the window's side has let the run go.
    // Reports are posted while `mutex` is held, so `listener` cannot be
    // destroyed under a report being posted.
    BackgroundDownload *listener = nullptr;
    bool messageAnswered = false;
    std::optional<download::DownloadResult> result;

    // On the worker.
    void showMessage(const QString &text)
    {
        std::unique_lock lock(mutex);
        if (!listener)
            return;
        messageAnswered = false;
        BackgroundDownload *to = listener;
        QMetaObject::invokeMethod(
            to, [to, text] { emit to->messageRequested(text); }, Qt::QueuedConnection);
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
            outcome.error = QStringLiteral("The download failed for a reason it could not name.");
        }
        const std::lock_guard lock(mutex);
        result = std::move(outcome);
        if (BackgroundDownload *to = listener)
            QMetaObject::invokeMethod(to, [to] { emit to->finished(); }, Qt::QueuedConnection);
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
