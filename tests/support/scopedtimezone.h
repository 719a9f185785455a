#pragma once

#include "tests/support/scopedenvironment.h"

#include <ctime>

namespace orvandel::testsupport {

// Puts the process in the named time zone (an IANA name) for the lifetime of
// the object, and restores whatever TZ said before.
class ScopedTimeZone final
{
public:
    explicit ScopedTimeZone(const char *zone) : m_zone("TZ", zone) { tzset(); }
    ~ScopedTimeZone() { tzset(); }

    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    ScopedEnvironment m_zone;
};

} // namespace orvandel::testsupport
