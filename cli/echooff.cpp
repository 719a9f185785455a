/*
 * Clears a terminal's ECHO flag on construction and puts the saved local flags back on
 * destruction.
 */
#include "echooff.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <termios.h>
#include <unistd.h>
#endif

namespace orvandel::cli {

EchoOff::EchoOff(int fd)
    : m_fd(fd)
{
#if defined(Q_OS_UNIX)
    termios settings{};
    if (fd < 0 || !isatty(fd) || tcgetattr(fd, &settings) != 0)
        return;
    m_localFlags = unsigned(settings.c_lflag);
    settings.c_lflag &= ~tcflag_t(ECHO);
    // TCSAFLUSH also discards input typed but not yet read.
    m_restore = tcsetattr(fd, TCSAFLUSH, &settings) == 0;
#endif
}

EchoOff::~EchoOff()
{
#if defined(Q_OS_UNIX)
    if (!m_restore)
        return;
    termios settings{};
    // Read afresh, so that only the local flags go back and other settings changed meanwhile stay.
    if (tcgetattr(m_fd, &settings) == 0) {
        settings.c_lflag = tcflag_t(m_localFlags);
        tcsetattr(m_fd, TCSAFLUSH, &settings);
    }
#endif
}

} // namespace orvandel::cli
