#include "download.h"

#include "devicecall.h"
#include "log/instantrange.h"
#include "log/plausibility.h"
#include "millistext.h"
#include "variantconversion.h"

#include "platform/deviceaccesserror.h"

#include <QCoreApplication>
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

// The context translators find this file's texts under.
class Text final
{
    Q_DECLARE_TR_FUNCTIONS(Download)
};

using platform::BusAdapter;
using platform::DeviceAccessError;
using platform::DeviceAccessProvider;
using platform::LoggerDevice;
using log::isShowableInstant;
using log::kLatestSecsSinceEpoch;
using log::TemperatureLog;


using MessageSink = std::function<void(const QString &)>;

constexpr qint16 kQuillometerFamily = 33;

// Unwinds a run whose watcher asked it to stop; never leaves download().
struct Cancelled final
{
};

// The run's side of its RunControl. Without one, each step costs a branch.
class Progress final
{
public:
    explicit Progress(RunControl *control) : m_control(control) { }

    void checkCancel() const
    {
        if (m_control && m_control->isCancelRequested())
            throw Cancelled{};
    }
    void answered() const
    {
        if (m_control)
            m_control->answerReceived();
    }
    void stage(RunStage stage) const
    {
        if (m_control)
            m_control->setStage(stage);
    }
    void sampleCount(qint64 count) const
    {
        if (m_control)
            m_control->setSampleCount(count);
    }
    void samplesRead(qint64 count) const
    {
        if (m_control)
            m_control->setSamplesRead(count);
    }

private:
    RunControl *m_control;
};

// Counts a call as answered however it ends, a failure included.
class AnswerCount final
{
public:
    explicit AnswerCount(const Progress &progress) : m_progress(progress) { }
    ~AnswerCount() { m_progress.answered(); }
    AnswerCount(const AnswerCount &) = delete;
    AnswerCount &operator=(const AnswerCount &) = delete;

private:
    const Progress &m_progress;
};

// Whether a call first looks for a cancel request. Giving the adapter back
// never does: it runs also, and above all, after one.
enum class CancelCheck { BeforeCall, Never };

DeviceCall call(const char *operation, std::optional<qint64> argument = std::nullopt)
{
    return DeviceCall{QLatin1String(operation), argument};
}

// Runs one operation of the device-access component, turning its failure
// into a text that names the operation. A cancel request is honoured before
// the call, never during it: the component's calls cannot be interrupted.
template<typename Operation>
auto invoke(const Progress &progress, const DeviceCall &deviceCall, Operation &&operation,
            CancelCheck cancelCheck = CancelCheck::BeforeCall) -> decltype(operation())
{
    if (cancelCheck == CancelCheck::BeforeCall)
        progress.checkCancel();
    try {
        const AnswerCount answer(progress);
        return operation();
    } catch (const DeviceAccessError &error) {
        throw DeviceAccessError(deviceCall.failure(error.message()));
    }
}

// As invoke, for operations that hand out an object the run goes on with.
template<typename Operation>
auto obtain(const Progress &progress, const DeviceCall &deviceCall, Operation &&operation)
        -> decltype(operation())
{
    auto object = invoke(progress, deviceCall, std::forward<Operation>(operation));
    if (!object)
        throw DeviceAccessError(deviceCall.failure(
                Text::tr("the device-access component gave nothing back.")));
    return object;
}

// The recording start as whole seconds and the milliseconds within the
// second, both with the count's sign.
struct RecordingStart final
{
    qint64 secs = 0;
    int millis = 0;
};

RecordingStart recordingStart(const Progress &progress, LoggerDevice &device,
                              const platform::RecordingState &state)
{
    const DeviceCall deviceCall = call("getRecordingStartMillis");
    const QString text = answerToDigitsText(
            invoke(progress, deviceCall, [&] { return device.getRecordingStartMillis(state); }),
            deviceCall);
    RecordingStart start;
    try {
        start.secs = millisTextToSecsSinceEpoch(text);
    } catch (const DeviceAccessError &error) {
        throw DeviceAccessError(deviceCall.failure(error.message()));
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
        throw DeviceAccessError(Text::tr(
                "The first-sample offset of %1 milliseconds puts the "
                "first sample beyond the dates that can be shown.")
                                 .arg(QString::number(offsetMillis, 'g',
                                                      QLocale::FloatingPointShortest)));
    }
    return first;
}

qint16 sampleIntervalMinutes(const Progress &progress, LoggerDevice &device,
                             const platform::RecordingState &state)
{
    const DeviceCall deviceCall = call("getSampleIntervalMinutes");
    const qint32 minutes = answerToInt32(
            invoke(progress, deviceCall, [&] { return device.getSampleIntervalMinutes(state); }),
            deviceCall);
    constexpr qint32 lowest = std::numeric_limits<qint16>::min();
    constexpr qint32 highest = std::numeric_limits<qint16>::max();
    if (minutes < lowest || minutes > highest) {
        throw DeviceAccessError(deviceCall.failure(
                Text::tr("%1 minutes is outside the range %2 to %3.")
                        .arg(minutes)
                        .arg(lowest)
                        .arg(highest)));
    }
    return qint16(minutes);
}

// The log is asked for its size to decide whether there is anything to show,
// then for the number of rows and for the last index. Answers that differ
// would mean a log changing under the run, so they end it rather than mix.
qint64 sampleCount(const Progress &progress, platform::SampleLog &log)
{
    const DeviceCall deviceCall = call("getSize");
    const auto askSize = [&] {
        return answerToCount(invoke(progress, deviceCall, [&] { return log.getSize(); }), deviceCall);
    };
    const qint64 asked = askSize();
    if (asked == 0)
        return 0;
    const qint64 rows = askSize();
    const qint64 lastBound = askSize();
    if (rows != asked || lastBound != asked) {
        throw DeviceAccessError(deviceCall.failure(
                Text::tr("the answers do not agree: %1, %2 and %3.")
                        .arg(asked)
                        .arg(rows)
                        .arg(lastBound)));
    }
    return asked;
}

void checkLastSample(qint64 firstSecs, qint16 intervalMinutes, qint64 count)
{
    qint64 span = 0;
    qint64 last = 0;
    if (qMulOverflow(qint64(intervalMinutes) * 60, count - 1, &span)
        || qAddOverflow(firstSecs, span, &last) || !isShowableInstant(last)) {
        throw DeviceAccessError(Text::tr(
                "The log's %1 samples at intervals of %2 minutes "
                "run beyond the dates that can be shown.")
                                 .arg(count)
                                 .arg(intervalMinutes));
    }
}

std::vector<double> sampleStore(qint64 count)
{
    const auto tooMany = [count] { return DeviceAccessError(log::tooManySamplesText(count)); };
    if (!log::isPlausibleSampleCount(count))
        throw tooMany();
    std::vector<double> celsius;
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

// The found logger's log, an empty one too: that the logger held nothing is
// worth keeping as well.
TemperatureLog readLogger(const Progress &progress, DeviceAccessProvider &provider,
                                         BusAdapter &adapter)
{
    progress.stage(RunStage::ReadingRecording);
    const auto device =
            obtain(progress, call("newLoggerDevice"), [&] { return provider.newLoggerDevice(); });

    const DeviceCall addressCall = call("getAddressAsString");
    const QString address = answerToText(
            invoke(progress, addressCall, [&] { return adapter.getAddressAsString(); }), addressCall);
    invoke(progress, call("attach"), [&] { device->attach(adapter, address); });

    const auto state = obtain(progress, call("readRecordingState"),
                              [&] { return device->readRecordingState(); });
    const RecordingStart start = recordingStart(progress, *device, *state);

    const DeviceCall offsetCall = call("getFirstSampleOffsetMillis");
    const double offsetMillis = answerToReal(
            invoke(progress, offsetCall, [&] { return device->getFirstSampleOffsetMillis(*state); }),
            offsetCall);
    const qint64 firstSecs = firstSampleSecs(start, offsetMillis);
    const qint16 intervalMinutes = sampleIntervalMinutes(progress, *device, *state);

    const auto log = obtain(progress, call("getSampleLog"),
                            [&] { return device->getSampleLog(*state); });
    const qint64 count = sampleCount(progress, *log);
    progress.sampleCount(count);
    if (count == 0)
        return TemperatureLog(firstSecs, qint64(intervalMinutes) * 60, {}, address);
    checkLastSample(firstSecs, intervalMinutes, count);

    std::vector<double> celsius = sampleStore(count);
    progress.stage(RunStage::ReadingSamples);
    for (qint64 i = 0; i < count; ++i) {
        const DeviceCall sampleCall = call("getAt", i);
        const qint32 raw = answerToInt32(
                invoke(progress, sampleCall, [&] { return log->getAt(i); }), sampleCall);
        const DeviceCall celsiusCall = call("rawToCelsius", raw);
        celsius.push_back(answerToReal(
                invoke(progress, celsiusCall, [&] { return device->rawToCelsius(raw); }),
                celsiusCall));
        progress.samplesRead(i + 1);
    }
    return TemperatureLog(firstSecs, qint64(intervalMinutes) * 60, std::move(celsius), address);
}

void searchBus(const Progress &progress, DeviceAccessProvider &provider, BusAdapter &adapter,
               const MessageSink &showMessage, DownloadResult &result, bool &exclusiveBegun)
{
    invoke(progress, call("targetFamily", kQuillometerFamily),
           [&] { adapter.targetFamily(kQuillometerFamily); });
    invoke(progress, call("beginExclusive"), [&] { adapter.beginExclusive(true); });
    exclusiveBegun = true;
    invoke(progress, call("Reset"), [&] { adapter.Reset(); });
    invoke(progress, call("setSearchAllDevices"), [&] { adapter.setSearchAllDevices(); });

    const DeviceCall findCall = call("findFirstDevice");
    const bool found = answerToTruthValue(
            invoke(progress, findCall, [&] { return adapter.findFirstDevice(); }), findCall);
    if (found) {
        result.log = readLogger(progress, provider, adapter);
        return;
    }
    result.noDevice = true;
    // A user who has asked the run to stop is not told what it found.
    progress.checkCancel();
    if (showMessage)
        showMessage(noDeviceMessage());
}

// endExclusive and freePort, each tried whatever became of the other; the
// texts of those that failed, one a line. Exclusive use that was never begun
// is still ended, in case the component half granted it, but that failing is
// no news: the user hears why the run stopped, not a second, puzzling fault.
QString giveBack(const Progress &progress, BusAdapter &adapter, bool exclusiveBegun)
{
    progress.stage(RunStage::GivingBack);
    QStringList failures;
    const auto attempt = [&](const char *operation, bool reported, auto &&step) {
        try {
            invoke(progress, call(operation), step, CancelCheck::Never);
        } catch (const DeviceAccessError &failure) {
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
    return Text::tr("No Quillometer devices found");
}

QString unnamedFailureMessage()
{
    return Text::tr("The download failed for a reason it could not name.");
}

DownloadResult download(DeviceAccessProvider &provider, const MessageSink &showMessage,
                        RunControl *control)
{
    const Progress progress(control);
    // Finished however the run ends, so a watcher never waits on a stage.
    const auto finish = [&](DownloadResult result) {
        progress.stage(RunStage::Finished);
        return result;
    };
    DownloadResult result;
    progress.stage(RunStage::SearchingBus);
    std::unique_ptr<BusAdapter> adapter;
    try {
        adapter = obtain(progress, call("openAdapter"), [&] { return provider.openAdapter(); });
    } catch (const DeviceAccessError &failure) {
        result.error = failure.message();
        return finish(std::move(result));
    } catch (const Cancelled &) {
        result.cancelled = true;
        return finish(std::move(result));
    }

    bool exclusiveBegun = false;
    try {
        searchBus(progress, provider, *adapter, showMessage, result, exclusiveBegun);
    } catch (const Cancelled &) {
        result.cancelled = true;
    } catch (const DeviceAccessError &failure) {
        result.error = failure.message();
    } catch (const std::bad_alloc &) {
        result.error = Text::tr("The memory available ran out while reading the log.");
    } catch (...) {
        // Outside what the component and the caller promise; the adapter
        // still goes back before it travels on.
        giveBack(progress, *adapter, exclusiveBegun);
        progress.stage(RunStage::Finished);
        throw;
    }

    const QString giveBackFailures = giveBack(progress, *adapter, exclusiveBegun);
    if (!giveBackFailures.isEmpty())
        result.error = result.error.isEmpty() ? giveBackFailures : result.error + u'\n' + giveBackFailures;
    return finish(std::move(result));
}

} // namespace orvandel::download
