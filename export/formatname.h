#pragma once

#include "export/logwriter.h"

#include <QString>

namespace orvandel::exporting {

// The name a format goes by outside the program: the command line's
// --format and the audit trail's record of an export.
QString formatName(Format format);

} // namespace orvandel::exporting
