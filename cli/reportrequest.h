#pragma once

namespace orvandel::cli {

// Whether the command line asks for the PDF report (-f report, -freport,
// --format report, --format=report), read before any application object
// exists, since only the report needs the GUI's.
bool asksForReport(int argc, const char *const *argv);

} // namespace orvandel::cli
