#pragma once

#include "runcontrol.h"
#include "log/temperaturelog.h"

#include "platform/deviceaccessprovider.h"

#include <QString>

#include <functional>
#include <optional>

namespace orvandel::download {

struct DownloadResult final
{
    // Set when a logger answered and its whole log was read, an empty log
    // included; also when giving the adapter back failed after that, so nothing
    // read is lost. Unset otherwise. An empty log leaves the table as it was.
    std::optional<log::TemperatureLog> log;
    // True when no logger of the family answered on the bus.
    bool noDevice = false;
    // True when the run stopped at a cancel request: it then holds no log.
    bool cancelled = false;
    // Empty unless something failed: then it says what failed and with which value.
    QString error;
};

// The text shown when no logger answers.
QString noDeviceMessage();

// The text shown when a run ends with something thrown that carries no words
// of its own (not a std::exception).
QString unnamedFailureMessage();

// Downloads the log of the first temperature logger on the default adapter.
// `showMessage` is called with noDeviceMessage() when none answers, while the
// adapter is still held, and returns once the user has read it. The adapter is
// always given back, also after a failure.
//
// With a `control`, the run publishes its progress there as it goes, and
// before each device call it looks for a cancel request: once one is seen it
// makes no further call but endExclusive and freePort, shows no message, and
// returns a result marked cancelled, without a log.
DownloadResult download(platform::DeviceAccessProvider &provider,
                        const std::function<void(const QString &)> &showMessage,
                        RunControl *control = nullptr);

} // namespace orvandel::download
