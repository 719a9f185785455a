#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace orvandel::devicesim {

// Every call the component answers. Bus descriptions name them exactly as the
// device-access interfaces do, so an injection reads like the call it targets.
enum class Operation {
    OpenAdapter,
    NewLoggerDevice,
    TargetFamily,
    BeginExclusive,
    Reset,
    SetSearchAllDevices,
    FindFirstDevice,
    GetAddressAsString,
    EndExclusive,
    FreePort,
    Attach,
    ReadRecordingState,
    GetRecordingStartMillis,
    GetFirstSampleOffsetMillis,
    GetSampleIntervalMinutes,
    GetSampleLog,
    GetSize,
    GetAt,
    RawToCelsius,
};

inline constexpr int operationCount = int(Operation::RawToCelsius) + 1;

QString operationName(Operation operation);
std::optional<Operation> operationFromName(QStringView name);

// Whether the caller gets a loosely typed answer that an injection may replace;
// the others answer with nothing or with an object, so only a failure fits.
bool answersWithVariant(Operation operation);

// The name under which an injection selects one argument value ("index" of
// getAt, "raw" of rawToCelsius); empty for operations without such an argument.
QString argumentSelectorName(Operation operation);

} // namespace orvandel::devicesim
