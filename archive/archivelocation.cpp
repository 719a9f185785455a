#include "archivelocation.h"

#include <QDir>
#include <QStandardPaths>

namespace orvandel::archive {

QString archiveLocation()
{
    const QString chosen = qEnvironmentVariable("ORVANDEL_ARCHIVE");
    if (!chosen.isEmpty())
        return chosen;
    // The generic data folder with the window's organization and name, which
    // is the window's own application data folder; orvandel-export has another
    // application name and would otherwise keep an archive of its own.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(QStringLiteral("Orvandel/Orvandel/archive.sqlite"));
}

} // namespace orvandel::archive
