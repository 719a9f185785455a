/*
 * Finds the module beside the running test program and asks its root object, by method name
 * through Qt's meta-object system, whether the adapters are back.
 */
#include "loadedcomponent.h"

#include "platform/devicecomponentloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

#include <gtest/gtest.h>

namespace orvandel::hardening {

QString LoadedComponent::modulePath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(platform::DeviceComponentLoader::moduleFileName());
}

bool LoadedComponent::adapterReleased()
{
    // The same root object the program's loader got: a module is loaded once.
    QPluginLoader loader(modulePath());
    QObject *root = loader.instance();
    // Stays false when there is no root object or no such method, so a question without an answer
    // never reads as released.
    bool released = false;
    if (!root
        || !QMetaObject::invokeMethod(root, "adapterReleased", Q_RETURN_ARG(bool, released))) {
        ADD_FAILURE() << "the module does not answer adapterReleased: "
                      << loader.errorString().toStdString();
    }
    return released;
}

} // namespace orvandel::hardening
