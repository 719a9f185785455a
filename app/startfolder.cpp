/*
 * Asks Qt for the folder and checks it on disk, since writableLocation() may name one that does
 * not exist.
 */
#include "startfolder.h"

#include <QDir>
#include <QFileInfo>

namespace orvandel::app {

QString startFolder(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QDir::homePath();
    return folder;
}

} // namespace orvandel::app
