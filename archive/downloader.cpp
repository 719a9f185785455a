#include "downloader.h"

#include <QSysInfo>

namespace orvandel::archive {

Downloader Downloader::current()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return {QSysInfo::machineHostName(), user};
}

} // namespace orvandel::archive
