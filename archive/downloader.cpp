#include "downloader.h"

#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace orvandel::archive {

namespace {

// The account the program runs as, by the system's own record: an
// environment variable may name anyone.
QString accountName()
{
#ifdef Q_OS_UNIX
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd *found = nullptr;
    while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE
           && buffer.size() < (size_t(1) << 20))
        buffer.resize(buffer.size() * 2);
    if (found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
#endif
    return QString();
}

} // namespace

Downloader Downloader::current()
{
    // Without an account the system knows (a container's bare user id), the
    // names the session was given.
    QString user = accountName();
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return {QSysInfo::machineHostName(), user};
}

} // namespace orvandel::archive
