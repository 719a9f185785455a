#include "download.h"

#include "conversionerror.h"
#include "devicecall.h"
#include "instantrange.h"
#include "millistext.h"
#include "variantconversion.h"

#include "platform/deviceaccesserror.h"

#include <QStringList>
#include <QtNumeric>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace orvandel::download {

namespace {

using platform::BusAdapter;
using platform::DeviceAccessProvider;
using platform::LoggerDevice;

using MessageSink = std::function<void(const QString &)>;

constexpr qint16 kQuillometerFamily = 33;

// Ends a run; its text says what failed and with which value.
class RunFailure final : public std::exception
{
public:
    explicit RunFailure(QString message) : m_message(std::move(message)) { }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return "download failed"; }

private:
    QString m_message;
};

DeviceCall call(const char *operation, std::optional<qint64> argument = std::nullopt)
{
    return DeviceCall{QLatin1String(operation), argument};
}

// Runs one operation of the device-access component, turning its failure
// into a text that names the operation.
template<typename Operation>
auto invoke(const DeviceCall &deviceCall, Operation &&operation) -> decltype(operation())
{
    try {
        return operation();
    } catch (const platform::DeviceAccessError &error) {
        if (error.message().isEmpty())
            throw RunFailure(QStringLiteral("The device operation %1 failed.").arg(deviceCall.text()));
        throw RunFailure(QStringLiteral("The device operation %1 failed: %2")
                                 .arg(deviceCall.text(), error.message()));
    }
}

// As invoke, for operations that hand out an object the run goes on with.
template<typename Operation>
auto obtain(const DeviceCall &deviceCall, Operation &&operation) -> decltype(operation())
{
    auto object = invoke(deviceCall, std::forward<Operation>(operation));
    if (!object)
        throw RunFailure(
                QStringLiteral("The device operation %1 gave nothing back.").arg(deviceCall.text()));
    return object;
}

// The recording start as whole seconds and the milliseconds within the
// second, both with the count's sign.
struct RecordingStart final
{
    qint64 secs = 0;
    int millis = 0;
};

RecordingStart recordingStart(LoggerDevice &device, const platform::RecordingState &state)
{
    const DeviceCall deviceCall = call("getRecordingStartMillis");
    const QString text = answerToDigitsText(
            invoke(deviceCall, [&] { return device.getRecordingStartMillis(state); }), deviceCall);
    RecordingStart start;
    try {
        start.secs = millisTextToSecsSinceEpoch(text);
    } catch (const ConversionError &error) {
        throw RunFailure(QStringLiteral("The recording start ") + error.message());
    }
    // Read, the text ends in three digits.
    start.millis = QStringView(text).right(3).toInt();
    if (text.startsWith(u'-'))
        start.millis = -start.millis;
    return start;
}

// The start and the offset are added in milliseconds and the sum's
// milliseconds dropped once: dropping each one's first could put the first
// sample up to a second early.
qint64 firstSampleSecs(const RecordingStart &start, double offsetMillis)
{
    const double offsetSecs = std::trunc(offsetMillis / 1000.0);
    // Below a second either way, so the two sum to less than two.
    const int millis = start.millis + int(std::fmod(offsetMillis, 1000.0));
    const int leftMillis = millis % 1000;
    qint64 first = 0;
    if (std::abs(offsetSecs) > 2.0 * double(kLatestSecsSinceEpoch)
        || qAddOverflow(start.secs, qint64(offsetSecs), &first)
        || qAddOverflow(first, qint64(millis / 1000), &first)) {
        first = kLatestSecsSinceEpoch + 1; // beyond, whatever the sign
    } else if (first > 0 && leftMillis < 0) {
        --first; // the milliseconds are dropped toward zero
    } else if (first < 0 && leftMillis > 0) {
        ++first;
    }
    if (!isShowableInstant(first)) {
        throw RunFailure(QStringLiteral("The first-sample offset of %1 milliseconds puts the first "
                                        "sample beyond the dates that can be shown.")
                                 .arg(QString::number(offsetMillis, 'g',
                                                      QLocale::FloatingPointShortest)));
    }
    return first;
}

qint16 sampleIntervalMinutes(LoggerDevice &device, const platform::RecordingState &state)
{
    const DeviceCall deviceCall = call("getSampleIntervalMinutes");
    const qint32 minutes = answerToInt32(
            invoke(deviceCall, [&] { return device.getSampleIntervalMinutes(state); }), deviceCall);
    constexpr qint32 lowest = std::numeric_limits<qint16>::min();
    constexpr qint32 highest = std::numeric_limits<qint16>::max();
    if (minutes < lowest || minutes > highest) {
        throw RunFailure(QStringLiteral("Reading the sample interval failed: %1 minutes is outside "
                                        "the range %2 to %3.")
                                 .arg(minutes)
                                 .arg(lowest)
                                 .arg(highest));
    }
    return qint16(minutes);
}

// The log is asked for its size to decide whether there is anything to show,
// then for the number of rows and for the last index. Answers that differ
// would mean a log changing under the run, so they end it rather than mix.
qint64 sampleCount(platform::SampleLog &log)
{
    const DeviceCall deviceCall = call("getSize");
    const auto askSize = [&] {
        return answerToCount(invoke(deviceCall, [&] { return log.getSize(); }), deviceCall);
    };
    const qint64 asked = askSize();
    if (asked == 0)
        return 0;
    const qint64 rows = askSize();
    const qint64 lastBound = askSize();
    if (rows != asked || lastBound != asked) {
        throw RunFailure(QStringLiteral("The device's answers to getSize do not agree: %1, %2 and %3.")
                                 .arg(asked)
                                 .arg(rows)
                                 .arg(lastBound));
    }
    return asked;
}

void checkLastSample(qint64 firstSecs, qint16 intervalMinutes, qint64 count)
{
    qint64 span = 0;
    qint64 last = 0;
    if (qMulOverflow(qint64(intervalMinutes) * 60, count - 1, &span)
        || qAddOverflow(firstSecs, span, &last) || !isShowableInstant(last)) {
        throw RunFailure(QStringLiteral("The log's %1 samples at intervals of %2 minutes run "
                                        "beyond the dates that can be shown.")
                                 .arg(count)
                                 .arg(intervalMinutes));
    }
}

std::vector<double> sampleStore(qint64 count)
{
    const auto tooMany = [count] {
        return RunFailure(
                QStringLiteral("The log's %1 samples do not fit in the memory available.").arg(count));
    };
    std::vector<double> celsius;
    if (quint64(count) > quint64(celsius.max_size()))
        throw tooMany();
    // The size is only what the log claims. Room is set aside for as many
    // samples as a long log really holds; beyond that the store grows with
    // the samples read, so a log claiming billions and failing early costs
    // nothing.
    constexpr qint64 believedUpFront = qint64(1) << 24;
    try {
        celsius.reserve(size_t(std::min(count, believedUpFront)));
    } catch (const std::bad_alloc &) {
        throw tooMany();
    }
    return celsius;
}

// The found logger's log; nullopt when it holds no samples.
std::optional<TemperatureLog> readLogger(DeviceAccessProvider &provider, BusAdapter &adapter)
{
    const auto device = obtain(call("newLoggerDevice"), [&] { return provider.newLoggerDevice(); });

    const DeviceCall addressCall = call("getAddressAsString");
    const QString address =
            answerToText(invoke(addressCall, [&] { return adapter.getAddressAsString(); }), addressCall);
    invoke(call("attach"), [&] { device->attach(adapter, address); });

    const auto state = obtain(call("readRecordingState"), [&] { return device->readRecordingState(); });
    const RecordingStart start = recordingStart(*device, *state);

    const DeviceCall offsetCall = call("getFirstSampleOffsetMillis");
    const double offsetMillis = answerToReal(
            invoke(offsetCall, [&] { return device->getFirstSampleOffsetMillis(*state); }), offsetCall);
    const qint64 firstSecs = firstSampleSecs(start, offsetMillis);
    const qint16 intervalMinutes = sampleIntervalMinutes(*device, *state);

    const auto log = obtain(call("getSampleLog"), [&] { return device->getSampleLog(*state); });
    const qint64 count = sampleCount(*log);
    if (count == 0)
        return std::nullopt;
    checkLastSample(firstSecs, intervalMinutes, count);

    std::vector<double> celsius = sampleStore(count);
    for (qint64 i = 0; i < count; ++i) {
        const DeviceCall sampleCall = call("getAt", i);
        const qint32 raw = answerToInt32(invoke(sampleCall, [&] { return log->getAt(i); }), sampleCall);
        const DeviceCall celsiusCall = call("rawToCelsius", raw);
        celsius.push_back(
                answerToReal(invoke(celsiusCall, [&] { return device->rawToCelsius(raw); }), celsiusCall));
    }
    return TemperatureLog(firstSecs, qint64(intervalMinutes) * 60, std::move(celsius));
}

void searchBus(DeviceAccessProvider &provider, BusAdapter &adapter, const MessageSink &showMessage,
               DownloadResult &result, bool &exclusiveBegun)
{
    invoke(call("targetFamily", kQuillometerFamily), [&] { adapter.targetFamily(kQuillometerFamily); });
    invoke(call("beginExclusive"), [&] { adapter.beginExclusive(true); });
    exclusiveBegun = true;
    invoke(call("Reset"), [&] { adapter.Reset(); });
    invoke(call("setSearchAllDevices"), [&] { adapter.setSearchAllDevices(); });

    const DeviceCall findCall = call("findFirstDevice");
    const bool found =
            answerToTruthValue(invoke(findCall, [&] { return adapter.findFirstDevice(); }), findCall);
    if (found) {
        result.log = readLogger(provider, adapter);
        return;
    }
    result.noDevice = true;
    if (showMessage)
        showMessage(noDeviceMessage());
}

// endExclusive and freePort, each tried whatever became of the other; the
// texts of those that failed, one a line. Exclusive use that was never begun
// is still ended, in case the component half granted it, but that failing is
// no news: the user hears why the run stopped, not a second, puzzling fault.
QString giveBack(BusAdapter &adapter, bool exclusiveBegun)
{
    QStringList failures;
    const auto attempt = [&](const char *operation, bool reported, auto &&step) {
        try {
            invoke(call(operation), step);
        } catch (const RunFailure &failure) {
            if (reported)
                failures.append(failure.message());
        }
    };
    attempt("endExclusive", exclusiveBegun, [&] { adapter.endExclusive(); });
    attempt("freePort", true, [&] { adapter.freePort(); });
    return failures.join(u'\n');
}

} // namespace

QString noDeviceMessage()
{
    return QStringLiteral("No Quillometer devices found");
}

DownloadResult download(DeviceAccessProvider &provider, const MessageSink &showMessage)
{
    DownloadResult result;
    std::unique_ptr<BusAdapter> adapter;
    try {
        adapter = obtain(call("openAdapter"), [&] { return provider.openAdapter(); });
    } catch (const RunFailure &failure) {
        result.error = failure.message();
        return result;
    }

    bool exclusiveBegun = false;
    try {
        searchBus(provider, *adapter, showMessage, result, exclusiveBegun);
    } catch (const RunFailure &failure) {
        result.error = failure.message();
    } catch (const ConversionError &error) {
        result.error = error.message();
    } catch (const std::bad_alloc &) {
        result.error = QStringLiteral("The memory available ran out while reading the log.");
    } catch (...) {
        // Outside what the component and the caller promise; the adapter
        // still goes back before it travels on.
        giveBack(*adapter, exclusiveBegun);
        throw;
    }

    const QString giveBackFailures = giveBack(*adapter, exclusiveBegun);
    if (!giveBackFailures.isEmpty())
        result.error = result.error.isEmpty() ? giveBackFailures : result.error + u'\n' + giveBackFailures;
    return result;
}

} // namespace orvandel::download
