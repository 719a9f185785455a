#pragma once

#include <QString>

namespace orvandel::archive {

// Where the archive lives: ORVANDEL_ARCHIVE when set, otherwise the setting
// Settings/ArchiveLocation of the window, otherwise archive.sqlite in
// Orvandel's data folder. Either of the first two may be a path or a
// postgresql:// URI. The window and orvandel-export find the same archive,
// whatever their application names.
QString archiveLocation();

// archive.sqlite in Orvandel's data folder: the archive when no other is
// chosen, and where downloads wait while a chosen server cannot be reached.
QString localArchivePath();

} // namespace orvandel::archive
