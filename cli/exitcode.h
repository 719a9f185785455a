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
    // Stopped by SIGINT (or asked to stop without a signal), by SIGTERM: 128
    // and the signal, as shells tell a command a signal ended.
    Interrupted = 130,
    Terminated = 143,
};

// The code for a run stopped by `signal`, or by a request without one (0).
inline int interruptedExitCode(int signal)
{
    return signal > 0 ? 128 + signal : ExitCode::Interrupted;
}

} // namespace orvandel::cli
