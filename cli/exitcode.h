#pragma once

namespace orvandel::cli {

// What orvandel-export tells the shell.
enum ExitCode : int {
    Written = 0,
    // The device, the component or the output failed; the reason is on standard error.
    Failed = 1,
    NoDevice = 2,
    // Wrong usage, as sysexits.h has it.
    Usage = 64,
    // Stopped by SIGINT or SIGTERM: the shell's code for an interrupted command.
    Interrupted = 130,
};

} // namespace orvandel::cli
