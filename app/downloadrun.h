#pragma once

#include "app/devicesilence.h"
#include "app/runstatus.h"
#include "app/statusbarrun.h"
#include "app/twips.h"
#include "download/download.h"
#include "platform/deviceaccessprovider.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <memory>

class QMessageBox;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QWidget;

namespace orvandel::app {

class BackgroundDownload;

// Get Temperature Log's run beside the window: the download on a worker of
// its own, its progress polled into the status bar with a Cancel button,
// the message it asks to show, and at closing the wait for the worker to
// give the adapter back. What it downloaded it hands over through
// finished() and takeResult(). One download at a time.
class DownloadRun final : public StatusBarRun
{
    Q_OBJECT

public:
    // How long closing waits for a running download to give the adapter back,
    // counting only the time the run waits inside a device call.
    static constexpr int kGiveBackWaitMillis = 5000;
    // How long the window says that the adapter is still held before it ends
    // without being answered.
    static constexpr int kAdapterHeldNoticeMillis = 10000;

    // `window` is the parent of the messages and is closed once a run that
    // held its closing ends.
    DownloadRun(QWidget &window, QStatusBar &statusBar, const TwipsScale &twips, QObject *parent = nullptr);
    ~DownloadRun() override;

    // Shared with a running download, which may outlive this object.
    void setProvider(std::shared_ptr<platform::DeviceAccessProvider> provider);
    platform::DeviceAccessProvider *provider() const { return m_provider.get(); }

    // From start() until the worker has given the adapter back (or been left
    // behind at closing).
    bool isRunning() const override { return m_run != nullptr; }
    // Whether a run was left behind still inside a call of the device-access
    // component: that worker still holds the adapter.
    bool leftBehind() const { return m_leftBehind; }

    void start();
    // The run stops as soon as the call in progress returns.
    void cancel() override;

    // The window is asked to close: a running download is stopped, and the
    // window closes once it has given the adapter back or waiting for that
    // is given up. Whether a run holds the closing.
    bool holdClose();
    // For a program that is ending: stops a running download and waits
    // kGiveBackWaitMillis at most for it to give the adapter back; a run
    // still inside a device call after that is left behind.
    void endAtExit();

    // Once finished() has come: the run's result, moved out.
    download::DownloadResult takeResult() { return std::move(m_result); }

signals:
    // The run has ended; its result waits in takeResult().
    void finished();

private:
    void showMessage(const QString &text);
    void answerMessage();
    void showProgress();
    void showBar(const RunStatus::View &view);
    void finish();
    void abandon();
    void sayAdapterHeld() const;

    QWidget &m_window;
    const TwipsScale m_twips;
    std::shared_ptr<platform::DeviceAccessProvider> m_provider;
    std::unique_ptr<BackgroundDownload> m_run;
    download::DownloadResult m_result;
    RunStatus m_status;
    QElapsedTimer m_clock;
    QTimer *m_progressPoll = nullptr;
    // Counted from a request to close while a run still goes.
    DeviceSilence m_silence;
    QProgressBar *m_progressBar = nullptr;
    QPushButton *m_cancelButton = nullptr;
    // The run's message while it waits to be read.
    QPointer<QMessageBox> m_message;
    bool m_closeRequested = false;
    bool m_leftBehind = false;
};

} // namespace orvandel::app
