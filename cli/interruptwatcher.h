#pragma once

#include <QObject>

namespace orvandel::cli {

// Turns SIGINT and SIGTERM into a signal of the event loop. The handler only
// notes the interruption and wakes the loop through a pipe, which is all a
// signal handler may safely do. A second interruption is not caught: it ends
// the program at once, for a device that no longer answers at all.
// One watcher at a time; the previous handlers come back when it goes.
class InterruptWatcher final : public QObject
{
    Q_OBJECT

public:
    explicit InterruptWatcher(QObject *parent = nullptr);
    ~InterruptWatcher() override;

    // Whether an interruption came, also one the event loop has not seen yet.
    static bool interrupted();

signals:
    void interruptRequested();

private:
    void drain();
};

} // namespace orvandel::cli
