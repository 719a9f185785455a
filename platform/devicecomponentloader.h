#pragma once

#include "deviceaccessprovider.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace orvandel::platform {

// Finds the device-access component module, loads it and creates a provider.
// Throws DeviceAccessError with a text naming what was looked for and where
// when no usable module is found, and naming the module when the one found
// gives no provider.
class DeviceComponentLoader final
{
public:
    // The module's file name as the build and the installation name it.
    static QString moduleFileName();

    // Folders searched, in order: beside the program, then the installed
    // library folder relative to it.
    static QStringList defaultSearchFolders();

    explicit DeviceComponentLoader(QStringList searchFolders = defaultSearchFolders());

    std::unique_ptr<DeviceAccessProvider> createProvider();

private:
    QStringList m_searchFolders;
};

} // namespace orvandel::platform
