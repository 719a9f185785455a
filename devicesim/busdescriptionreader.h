#pragma once

#include "busdescription.h"

#include <QByteArray>
#include <QString>

namespace orvandel::devicesim {

// Reads a bus description (JSON, described in README.md). Every problem is a
// DeviceAccessError whose text names the file and, for a wrong value, the
// path of the field and what was expected there.
class BusDescriptionReader final
{
public:
    // Larger files are refused before reading: a long log belongs in a
    // generated one, which costs nothing.
    static constexpr qint64 maximumFileSize = 64 * 1024 * 1024;

    static BusDescription readFile(const QString &path);

    // `source` names the text in error messages.
    static BusDescription parse(const QByteArray &json, const QString &source);
};

} // namespace orvandel::devicesim
