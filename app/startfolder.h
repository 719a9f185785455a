#pragma once

#include <QStandardPaths>
#include <QString>

namespace orvandel::app {

// Where a file dialog opens: the user's folder for `location` (pictures,
// documents) where it exists, otherwise the home folder, the same for every
// dialog of the program.
QString startFolder(QStandardPaths::StandardLocation location);

} // namespace orvandel::app
