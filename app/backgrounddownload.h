#pragma once

#include "download/download.h"
#include "download/runcontrol.h"
#include "platform/deviceaccessprovider.h"

#include <QObject>
#include <QString>

#include <memory>
#include <thread>

namespace orvandel::app {

// One download on a worker thread of its own, so the window stays live
// while the bus is slow. Every call of the device-access component that the
// run makes happens on that thread. Made and used on the window's thread;
// what it reports arrives there as queued signals.
class BackgroundDownload final : public QObject
{
    Q_OBJECT

public:
    // Starts the run at once. The run keeps its own share of `provider`, so
    // the provider outlives a run that is left behind. Without
    // `reportProgress` the run publishes nothing and cannot be cancelled:
    // what the benchmarks compare against.
    explicit BackgroundDownload(std::shared_ptr<platform::DeviceAccessProvider> provider,
                                QObject *parent = nullptr, bool reportProgress = true);
    // Cancels the run. A worker that has ended is joined; one still inside a
    // call of the component is left to finish on its own: it owns what it
    // uses and reports to no one.
    ~BackgroundDownload() override;
    BackgroundDownload(const BackgroundDownload &) = delete;
    BackgroundDownload &operator=(const BackgroundDownload &) = delete;

    const download::RunControl &control() const;
    // The run stops as soon as the call in progress returns.
    void cancel();
    // Whether the worker has ended: the adapter is then given back, or
    // giving it back has failed.
    bool hasEnded() const;
    // Blocks until the worker has ended or `millis` have passed; whether it
    // ended. For a program that is ending and must not pull the component
    // from under a call, never for a window that is meant to stay live.
    bool waitForEnd(int millis) const;

    // Once finished() has come: the run's result, moved out.
    download::DownloadResult takeResult();

    // Lets the worker, which waits since messageRequested(), go on.
    void messageAnswered();

protected:
    bool event(QEvent *event) override;

signals:
    // The run has found no logger and waits, the adapter still held, until
    // messageAnswered() is called.
    void messageRequested(const QString &text);
    void finished();

private:
    struct Shared;

    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
};

} // namespace orvandel::app
