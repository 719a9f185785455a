/*
 * Turns a list of folders into a device provider. The folders are tried in order for one file name
 * that depends on the platform, and the first module whose root object is a DeviceComponent
 * decides the outcome, whether it yields a provider or not. A folder without such a module only
 * adds a line to a list of problems, which becomes the exception's text once every folder has been
 * tried.
 */
#include "devicecomponentloader.h"

#include "devicecomponent.h"
#include "deviceaccesserror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPluginLoader>

namespace orvandel::platform {

QString DeviceComponentLoader::moduleFileName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("orvandel-devicesim.dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("liborvandel-devicesim.dylib");
#else
    return QStringLiteral("liborvandel-devicesim.so");
#endif
}

QStringList DeviceComponentLoader::defaultSearchFolders()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    // From a program in /opt/x/bin the second folder is /opt/x/lib/orvandel, cleanPath having
    // folded the ".." away in the text alone.
    return {programFolder, QDir::cleanPath(programFolder + QStringLiteral("/../lib/orvandel"))};
}

DeviceComponentLoader::DeviceComponentLoader(QStringList searchFolders)
    : m_searchFolders(std::move(searchFolders))
{
}

std::unique_ptr<DeviceAccessProvider> DeviceComponentLoader::createProvider()
{
    QStringList problems;
    for (const QString &folder : std::as_const(m_searchFolders)) {
        const QString path = QDir(folder).filePath(moduleFileName());
        if (!QFileInfo::exists(path)) {
            problems << QCoreApplication::translate("DeviceComponentLoader", "%1: not found").arg(path);
            continue;
        }
        // The loader object may go; the module stays loaded for the program's life.
        QPluginLoader loader(path);
        // instance() loads the module on demand and gives null when that fails. The cast passes
        // null on and also gives null for a plugin of another type, so both cases end in the
        // branch below.
        auto *component = qobject_cast<DeviceComponent *>(loader.instance());
        if (!component) {
            problems << QCoreApplication::translate("DeviceComponentLoader", "%1: %2")
                            .arg(path, loader.errorString());
            continue;
        }
        if (auto provider = component->createProvider())
            return provider;
        // Unusable as much as a missing one, but only this one can say so.
        throw DeviceAccessError(
            QCoreApplication::translate("DeviceComponentLoader",
                                        "The device-access component %1 was loaded but gave no "
                                        "provider.")
                .arg(path));
    }
    throw DeviceAccessError(
        QCoreApplication::translate("DeviceComponentLoader",
                                    "The device-access component could not be loaded.\n%1")
            .arg(problems.join(QLatin1Char('\n'))));
}

} // namespace orvandel::platform
