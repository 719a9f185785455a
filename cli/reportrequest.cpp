/*
 * Scans the raw arguments for one of the report spellings and stops at "--", after which nothing
 * is an option.
 */
#include "reportrequest.h"

#include <string_view>

namespace orvandel::cli {

bool asksForReport(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--")
            return false;
        if (argument == "--format=report" || argument == "-freport")
            return true;
        // The bound keeps a trailing -f from reading past the arguments.
        if ((argument == "--format" || argument == "-f") && i + 1 < argc
            && std::string_view(argv[i + 1]) == "report")
            return true;
    }
    return false;
}

} // namespace orvandel::cli
