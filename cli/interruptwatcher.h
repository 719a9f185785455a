#pragma once

#include <QObject>

#if defined(Q_OS_UNIX)
#include <csignal>
#endif

namespace orvandel::cli {

// Turns SIGINT and SIGTERM into a signal of the event loop. The handler only
// notes which signal came, in an atomic any thread may read, and wakes the
// loop through a pipe: all a signal handler may safely do, on whichever thread
// it runs. It then gives both signals back to their default, so a second
// interruption of either kind ends the program at once, for a device that no
// longer answers at all.
// One watcher at a time; the previous handlers come back when it goes.
class InterruptWatcher final : public QObject
{
    Q_OBJECT

public:
    explicit InterruptWatcher(QObject *parent = nullptr);
    ~InterruptWatcher() override;

    // Whether an interruption came, also one the event loop has not seen yet.
    static bool interrupted() { return signalNumber() != 0; }
    // The signal that came first, or 0.
    static int signalNumber();

signals:
    void interruptRequested();

private:
    void drain();
};

// While one lives, SIGINT and SIGTERM wait on the thread that made it, and
// threads started meanwhile inherit that: worker threads then never run the
// handler, and the one thread that does is the one watching.
class InterruptsHeldBack final
{
public:
    InterruptsHeldBack();
    ~InterruptsHeldBack();
    InterruptsHeldBack(const InterruptsHeldBack &) = delete;
    InterruptsHeldBack &operator=(const InterruptsHeldBack &) = delete;

private:
#if defined(Q_OS_UNIX)
    sigset_t m_previous;
#endif
};

} // namespace orvandel::cli
