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
    // Larger files are refused: a long log belongs in a generated one, which
    // costs nothing.
    static constexpr qint64 maximumFileSize = 64 * 1024 * 1024;

    // Reads regular files only, and never more than one byte beyond `sizeLimit`
    // whatever size the file system reports.
    static BusDescription readFile(const QString &path, qint64 sizeLimit = maximumFileSize);

    // `source` names the text in error messages.
    static BusDescription parse(const QByteArray &json, const QString &source);
};

} // namespace orvandel::devicesim
