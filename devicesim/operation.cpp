/*
 * Translates operations to names and back through one shared table, and classifies them by the
 * kind of answer and argument they have.
 */
#include "operation.h"

#include <array>

namespace orvandel::devicesim {

namespace {

// Indexed by the enum's value, so the order must match the enum: GetAt is 17 and finds "getAt". A
// missing entry would still compile and leave an empty name at the end.
const std::array<QStringView, operationCount> names = {
    u"openAdapter",
    u"newLoggerDevice",
    u"targetFamily",
    u"beginExclusive",
    u"Reset",
    u"setSearchAllDevices",
    u"findFirstDevice",
    u"getAddressAsString",
    u"endExclusive",
    u"freePort",
    u"attach",
    u"readRecordingState",
    u"getRecordingStartMillis",
    u"getFirstSampleOffsetMillis",
    u"getSampleIntervalMinutes",
    u"getSampleLog",
    u"getSize",
    u"getAt",
    u"rawToCelsius",
};

} // namespace

QString operationName(Operation operation)
{
    return names[size_t(operation)].toString();
}

std::optional<Operation> operationFromName(QStringView name)
{
    for (size_t i = 0; i < names.size(); ++i) {
        // The comparison is case-sensitive: "Reset" is found, "reset" is not.
        if (names[i] == name)
            return Operation(i);
    }
    return std::nullopt;
}

bool answersWithVariant(Operation operation)
{
    switch (operation) {
    case Operation::FindFirstDevice:
    case Operation::GetAddressAsString:
    case Operation::GetRecordingStartMillis:
    case Operation::GetFirstSampleOffsetMillis:
    case Operation::GetSampleIntervalMinutes:
    case Operation::GetSize:
    case Operation::GetAt:
    case Operation::RawToCelsius:
        return true;
    // A newly added operation lands here, and so counts as having no replaceable answer until it
    // is listed above.
    default:
        return false;
    }
}

QString argumentSelectorName(Operation operation)
{
    switch (operation) {
    case Operation::GetAt:
        return QStringLiteral("index");
    case Operation::RawToCelsius:
        return QStringLiteral("raw");
    default:
        return {};
    }
}

} // namespace orvandel::devicesim
