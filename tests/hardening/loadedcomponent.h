#pragma once

#include <QString>

namespace orvandel::hardening {

// The simulated device component as the program loads it: the module beside
// the test program, in the build's bin folder.
class LoadedComponent final
{
public:
    static QString modulePath();

    // Asked of the loaded module itself: whether every adapter opened by a
    // provider that still exists has been given back (port freed, exclusive
    // use ended).
    static bool adapterReleased();
};

} // namespace orvandel::hardening
