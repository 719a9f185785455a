#pragma once

#include "archive/eventdetails.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QEvent;

namespace orvandel::archive {

// Records acts in the audit trail of the archive at one location, on a
// thread of its own and in the order asked, so that neither opening the
// archive nor a server far away holds up the thread that asked. Made and
// used on one thread; each record's outcome arrives there as recorded().
class BackgroundRecorder final : public QObject
{
    Q_OBJECT

public:
    // What to record, made on the worker: reading a long file back for its
    // digest is work too.
    using Make = std::function<EventDetails()>;

    // `location` is a path or a server's URI, opened for each record: an
    // archive of an older format is left for the keeper to bring up to date.
    explicit BackgroundRecorder(QString location, QObject *parent = nullptr);
    // Records what was asked for (an act done is not dropped), then ends the
    // worker; outcomes not yet delivered are not.
    ~BackgroundRecorder() override;
    BackgroundRecorder(const BackgroundRecorder &) = delete;
    BackgroundRecorder &operator=(const BackgroundRecorder &) = delete;

    // Records what `make` gives against entry `entryId` (0 for none).
    void record(Make make, qint64 entryId);

signals:
    // One per record() in turn: empty `error` when recorded, else why not.
    void recorded(const QString &error);

protected:
    bool event(QEvent *event) override;

private:
    struct Job;

    void work();
    QString recordOne(const Job &job) const;

    const QString m_location;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::deque<QString> m_outcomes;
    bool m_stopping = false;
    std::thread m_worker;
};

} // namespace orvandel::archive
