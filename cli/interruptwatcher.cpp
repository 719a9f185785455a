#include "interruptwatcher.h"

#include <QtGlobal>

#include <atomic>
#include <csignal>

#if defined(Q_OS_UNIX)
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#else
#include <QTimer>
#endif

namespace orvandel::cli {

namespace {

// Written by the handler, read by the watching thread and the writer.
std::atomic<int> s_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

#if defined(Q_OS_UNIX)

int s_pipe[2] = {-1, -1};
struct sigaction s_previousInt;
struct sigaction s_previousTerm;

extern "C" void onInterrupt(int signal)
{
    const int savedErrno = errno;
    int none = 0;
    s_signal.compare_exchange_strong(none, signal);
    // Both, not only the one that came (as SA_RESETHAND would): the next
    // SIGINT or SIGTERM ends the program.
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(SIGINT, &defaultAction, nullptr);
    sigaction(SIGTERM, &defaultAction, nullptr);
    const char byte = 1;
    // Non-blocking: a full pipe already holds a wake-up.
    [[maybe_unused]] const auto written = ::write(s_pipe[1], &byte, 1);
    errno = savedErrno;
}

#else

using Handler = void (*)(int);
Handler s_previousInt = SIG_DFL;
Handler s_previousTerm = SIG_DFL;

extern "C" void onInterrupt(int signal)
{
    int none = 0;
    s_signal.compare_exchange_strong(none, signal);
    // The next one of either kind ends the program.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

#endif

} // namespace

InterruptWatcher::InterruptWatcher(QObject *parent) : QObject(parent)
{
    s_signal.store(0);
#if defined(Q_OS_UNIX)
    if (::pipe(s_pipe) == 0) {
        for (const int fd : s_pipe) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
        auto *notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &InterruptWatcher::drain);
    }
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // The handler itself waits for neither signal: both are held back while it runs.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &s_previousInt);
    sigaction(SIGTERM, &action, &s_previousTerm);
#else
    s_previousInt = std::signal(SIGINT, onInterrupt);
    s_previousTerm = std::signal(SIGTERM, onInterrupt);
    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, &InterruptWatcher::drain);
    poll->start(50);
#endif
}

InterruptWatcher::~InterruptWatcher()
{
#if defined(Q_OS_UNIX)
    sigaction(SIGINT, &s_previousInt, nullptr);
    sigaction(SIGTERM, &s_previousTerm, nullptr);
    for (int &fd : s_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
#else
    std::signal(SIGINT, s_previousInt);
    std::signal(SIGTERM, s_previousTerm);
#endif
}

int InterruptWatcher::signalNumber()
{
    return s_signal.load();
}

void InterruptWatcher::drain()
{
#if defined(Q_OS_UNIX)
    char bytes[16];
    while (::read(s_pipe[0], bytes, sizeof bytes) > 0) {
    }
#endif
    if (interrupted())
        emit interruptRequested();
}

#if defined(Q_OS_UNIX)
InterruptsHeldBack::InterruptsHeldBack()
{
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &held, &m_previous);
}

InterruptsHeldBack::~InterruptsHeldBack()
{
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}
#else
// Elsewhere the handler runs on a thread of its own, which touches only the atomic.
InterruptsHeldBack::InterruptsHeldBack() = default;
InterruptsHeldBack::~InterruptsHeldBack() = default;
#endif

} // namespace orvandel::cli
