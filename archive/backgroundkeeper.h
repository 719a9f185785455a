#pragma once

#include "archive/archive.h"
#include "log/temperaturelog.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class QEvent;

namespace orvandel::archive {

// Keeps downloads in the archive on a thread of its own, one after another,
// so a long log never holds up the thread that asked. Made and used on one
// thread; each save's outcome arrives there as saved().
class BackgroundKeeper final : public QObject
{
    Q_OBJECT

public:
    // `path` (a file or a server's URI) is opened on the worker when it
    // starts, an older archive brought up to date there, a file kept open
    // from save to save; downloads waiting for that server are sent then too.
    BackgroundKeeper(QString path, QString programVersion, QObject *parent = nullptr);
    // Finishes the saves asked for (a download once shown is not dropped),
    // then ends the worker; outcomes not yet delivered are not.
    ~BackgroundKeeper() override;
    BackgroundKeeper(const BackgroundKeeper &) = delete;
    BackgroundKeeper &operator=(const BackgroundKeeper &) = delete;

    // The log is shared, never copied: nobody changes it once downloaded.
    void keep(std::shared_ptr<const log::TemperatureLog> log, qint64 downloadedMsecsSinceEpoch);
    // Whether a save is asked for or running.
    bool isBusy() const;

signals:
    void saved(const orvandel::archive::Archive::Saved &saved);

protected:
    bool event(QEvent *event) override;

private:
    struct Job;

    void work();

    const QString m_path;
    const QString m_programVersion;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::deque<Archive::Saved> m_outcomes;
    bool m_stopping = false;
    bool m_working = false;
    std::thread m_worker;
};

} // namespace orvandel::archive
