/*
 * Puts a device call into words for the user. action() says what was being done, text() gives the
 * technical form, and failure() joins the two with the reason. The wording of a call is sought
 * among the two per-sample calls first, then in a table, and last falls back to a general phrase.
 */
#include "devicecall.h"

#include <QtGlobal>

namespace orvandel::download {

namespace {

// Plain character pointers let the table be constexpr. QT_TRANSLATE_NOOP only marks the words for
// translation; action() translates them on use, in the language installed by then.
struct Action
{
    const char *operation;
    const char *words;
};

// The calls a download makes, in the order it makes them.
constexpr Action kActions[] = {
    {"openAdapter", QT_TRANSLATE_NOOP("DeviceCall", "Opening the bus adapter")},
    {"targetFamily", QT_TRANSLATE_NOOP("DeviceCall", "Choosing the kind of device to look for")},
    {"beginExclusive", QT_TRANSLATE_NOOP("DeviceCall", "Taking sole use of the bus adapter")},
    {"Reset", QT_TRANSLATE_NOOP("DeviceCall", "Resetting the bus")},
    {"setSearchAllDevices", QT_TRANSLATE_NOOP("DeviceCall", "Preparing the search of the bus")},
    {"findFirstDevice", QT_TRANSLATE_NOOP("DeviceCall", "Searching the bus for a logger")},
    {"newLoggerDevice", QT_TRANSLATE_NOOP("DeviceCall", "Preparing to talk to the logger")},
    {"getAddressAsString", QT_TRANSLATE_NOOP("DeviceCall", "Reading the logger's address")},
    {"attach", QT_TRANSLATE_NOOP("DeviceCall", "Connecting to the logger")},
    {"readRecordingState", QT_TRANSLATE_NOOP("DeviceCall", "Reading the logger's recording")},
    {"getRecordingStartMillis", QT_TRANSLATE_NOOP("DeviceCall", "Reading when the recording started")},
    {"getFirstSampleOffsetMillis", QT_TRANSLATE_NOOP("DeviceCall", "Reading when the first sample was taken")},
    {"getSampleIntervalMinutes", QT_TRANSLATE_NOOP("DeviceCall", "Reading the sample interval")},
    {"getSampleLog", QT_TRANSLATE_NOOP("DeviceCall", "Opening the logger's samples")},
    {"getSize", QT_TRANSLATE_NOOP("DeviceCall", "Reading the number of samples")},
    {"endExclusive", QT_TRANSLATE_NOOP("DeviceCall", "Ending sole use of the bus adapter")},
    {"freePort", QT_TRANSLATE_NOOP("DeviceCall", "Giving the bus adapter back")},
};

} // namespace

QString DeviceCall::text() const
{
    // A call without an argument is shown by name alone, such as Reset; with one it reads like
    // getAt(5).
    if (!argument)
        return operation;
    return QStringLiteral("%1(%2)").arg(operation).arg(*argument);
}

QString DeviceCall::action() const
{
    // The two calls made once per sample name the sample as the user counts, from 1.
    if (operation == QLatin1String("getAt") && argument)
        return tr("Reading sample %1").arg(*argument + 1);
    // The raw value is a reading, not an index, so unlike the sample number it is shown unshifted.
    if (operation == QLatin1String("rawToCelsius") && argument)
        return tr("Turning the raw value %1 into degrees Celsius").arg(*argument);
    // Names are matched exactly, including case. A getAt or rawToCelsius without an argument also
    // comes this way, finds no entry and gets the general phrase.
    for (const Action &action : kActions) {
        if (operation == QLatin1String(action.operation))
            return tr(action.words);
    }
    return tr("The device operation %1").arg(operation);
}

QString DeviceCall::failure(const QString &reason) const
{
    // Kept apart so that no colon is left dangling, as in "Resetting the bus failed. (Reset)".
    if (reason.isEmpty())
        return tr("%1 failed. (%2)").arg(action(), text());
    // Passing all three to one arg() call fills the places in a single pass, so a "%1" inside the
    // reason is left as it is. For index 0 the action says sample 1 while the text says getAt(0).
    return tr("%1 failed: %2 (%3)").arg(action(), reason, text());
}

} // namespace orvandel::download
