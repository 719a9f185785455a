#include "archivelocation.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace orvandel::archive {

QString archiveLocation()
{
    const QString chosen = qEnvironmentVariable("ORVANDEL_ARCHIVE");
    if (!chosen.isEmpty())
        return chosen;
    // The window's settings file, named in full: orvandel-export has another
    // application name and would otherwise read a file of its own.
    const QString set = QSettings(QStringLiteral("Orvandel"), QStringLiteral("Orvandel"))
                                .value(QStringLiteral("Settings/ArchiveLocation"))
                                .toString();
    return set.isEmpty() ? localArchivePath() : set;
}

QString localArchivePath()
{
    // The generic data folder with the window's organization and name, which
    // is the window's own application data folder, for the same reason.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(QStringLiteral("Orvandel/Orvandel/archive.sqlite"));
}

} // namespace orvandel::archive
