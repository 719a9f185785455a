#pragma once

#include <QString>

namespace orvandel::archive {

// Where the archive lives: the path in ORVANDEL_ARCHIVE when set, otherwise
// archive.sqlite in Orvandel's data folder. The window and orvandel-export
// find the same file, whatever their application names.
QString archiveLocation();

} // namespace orvandel::archive
