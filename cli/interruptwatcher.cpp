#include "interruptwatcher.h"

#include <QtGlobal>

#include <atomic>
#include <csignal>

#if defined(Q_OS_UNIX)
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#else
#include <QTimer>
#endif

namespace orvandel::cli {

namespace {

volatile std::sig_atomic_t s_interrupted = 0;

#if defined(Q_OS_UNIX)

int s_pipe[2] = {-1, -1};
struct sigaction s_previousInt;
struct sigaction s_previousTerm;

extern "C" void onInterrupt(int)
{
    const int savedErrno = errno;
    s_interrupted = 1;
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
    s_interrupted = 1;
    // As SA_RESETHAND: the next one ends the program.
    std::signal(signal, SIG_DFL);
}

#endif

} // namespace

InterruptWatcher::InterruptWatcher(QObject *parent) : QObject(parent)
{
    s_interrupted = 0;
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
    action.sa_flags = SA_RESETHAND | SA_RESTART;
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

bool InterruptWatcher::interrupted()
{
    return s_interrupted != 0;
}

void InterruptWatcher::drain()
{
#if defined(Q_OS_UNIX)
    char bytes[16];
    while (::read(s_pipe[0], bytes, sizeof bytes) > 0) {
    }
#endif
    if (s_interrupted)
        emit interruptRequested();
}

} // namespace orvandel::cli
