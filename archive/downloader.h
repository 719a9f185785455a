#pragma once

#include <QString>

namespace orvandel::archive {

// Who made a download: the workstation's host name and the user logged in.
struct Downloader final
{
    QString workstation;
    QString user;

    // This computer and the user running the program.
    static Downloader current();
};

} // namespace orvandel::archive
