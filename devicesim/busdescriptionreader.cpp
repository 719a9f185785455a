/*
 * Reads a JSON bus description into the structures the simulation runs on. The file is opened,
 * checked and read up to a size limit, then parsed, and the reading descends from the bus to
 * devices, recordings and samples, and to injections and delays. Each level wraps its object in
 * Fields, takes what it knows and then rejects what is left. A wrong value throws a Problem with
 * its JSON path, which parse turns into a DeviceAccessError naming the source, so a caller gets a
 * whole description or an exception.
 */
#include "busdescriptionreader.h"

#include "deviceaddress.h"

#include "platform/deviceaccesserror.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <type_traits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvandel::devicesim {

using platform::DeviceAccessError;

namespace {

// Held as 64-bit values, so that comparisons with them happen in 64 bits, before anything is
// narrowed.
constexpr qint64 int32Min = std::numeric_limits<qint32>::min();
constexpr qint64 int32Max = std::numeric_limits<qint32>::max();

// A wrong value: where it is and what is wrong with it.
struct Problem
{
    // Written like devices[0].recording.startMillis, built up by Fields::pathOf and indexed.
    QString path;
    QString what;
};

// Being marked as never returning lets value-returning readers end in a call to this without a
// return after it.
[[noreturn]] void fail(const QString &path, const QString &what)
{
    throw Problem{path, what};
}

// Words a found value for an error message. Containers are only named, not printed, so the message
// stays short whatever the file holds.
QString describe(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const QVariant number = value.toVariant();
        // The shortest text that reads back as the same number, so a file's
        // 1e300 is quoted as 1e+300 rather than with 17 digits of noise.
        return number.userType() == QMetaType::LongLong
            ? QString::number(number.toLongLong())
            : QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::String: {
        QString text = value.toString();
        // Long texts are cut to 40 characters before they are quoted.
        if (text.size() > 40)
            text = text.left(40) + QStringLiteral("...");
        return QStringLiteral("the text \"%1\"").arg(text);
    }
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

[[noreturn]] void wrongValue(const QString &path, const QString &expected, const QJsonValue &found)
{
    fail(path, QStringLiteral("expected %1, found %2").arg(expected, describe(found)));
}

// The exact integer a JSON number holds, if it holds one.
std::optional<qint64> exactInteger(const QJsonValue &value)
{
    // QJsonValue has a single number type, so the variant made from it tells whether the value is
    // held as a 64-bit integer or as a double. Converting through double instead would round large
    // integers: 9007199254740993 would become 9007199254740992.
    if (!value.isDouble())
        return std::nullopt;
    const QVariant number = value.toVariant();
    if (number.userType() != QMetaType::LongLong)
        return std::nullopt;
    return number.toLongLong();
}

// Returns an integer within min and max, both included, or throws. There are three ways to fail:
// no number or a fraction, a whole number beyond 64 bits, and an integer outside the range.
qint64 wholeNumber(const QJsonValue &value, const QString &path, qint64 min, qint64 max)
{
    const auto range = QStringLiteral("a whole number from %1 to %2").arg(min).arg(max);
    const std::optional<qint64> number = exactInteger(value);
    if (!number) {
        // A number too large for 64 bits is a size or count out of all
        // proportion, which deserves its own words.
        if (value.isDouble() && std::isfinite(value.toDouble())
            && value.toDouble() == std::trunc(value.toDouble())) {
            // 1e300 is finite and equals its truncation, so it is reported as out of range; 2.5 is
            // not whole and falls through to the message about the expected type.
            fail(path, QStringLiteral("%1 is out of range (expected %2)").arg(describe(value), range));
        }
        wrongValue(path, range, value);
    }
    if (*number < min || *number > max)
        fail(path, QStringLiteral("%1 is out of range (expected %2)").arg(*number).arg(range));
    return *number;
}

double realNumber(const QJsonValue &value, const QString &path)
{
    if (!value.isDouble())
        wrongValue(path, QStringLiteral("a number"), value);
    return value.toDouble();
}

// An object's fields, read by name; any field left unread is reported, so a
// misspelt name does not pass silently as a default.
class Fields final
{
public:
    // An empty path stands for the top level, which gets a readable name only in the error, so
    // that the paths of its fields do not start with a dot.
    Fields(const QJsonValue &value, QString path)
        : m_path(std::move(path))
    {
        if (!value.isObject())
            wrongValue(m_path.isEmpty() ? QStringLiteral("(top level)") : m_path, QStringLiteral("an object"), value);
        m_object = value.toObject();
    }

    QString pathOf(const QString &key) const
    {
        // Below the path devices[0], the key family gives devices[0].family.
        return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key;
    }
    QString pathOf(const char *key) const { return pathOf(QLatin1String(key)); }

    bool has(const QString &key) const { return m_object.contains(key); }
    bool has(const char *key) const { return has(QString(QLatin1String(key))); }

    QJsonValue take(const QString &key)
    {
        // Taking a key is what marks it as known, even when it is absent and the result is an
        // undefined value. Asking with has does not mark it, so a field that is only tested is
        // later reported as unknown.
        m_read.insert(key);
        return m_object.value(key);
    }
    QJsonValue take(const char *key) { return take(QString(QLatin1String(key))); }

    QJsonValue require(const char *key)
    {
        // Tests presence rather than the value, so an explicit null passes here and is judged by
        // the reader of the value.
        if (!has(key))
            fail(pathOf(key), QStringLiteral("missing"));
        return take(key);
    }

    qint64 requireWhole(const char *key, qint64 min, qint64 max)
    {
        return wholeNumber(require(key), pathOf(key), min, max);
    }

    // An absent field leaves the target as it was, which makes the default in the structure the
    // default of the file. The conversion to Number is unchecked, so min and max must lie within
    // that type, as 0 to 0xFF does for a family.
    template<typename Number>
    void optionalWhole(const char *key, qint64 min, qint64 max, Number &target)
    {
        if (has(key))
            target = Number(wholeNumber(take(key), pathOf(key), min, max));
    }

    double requireReal(const char *key) { return realNumber(require(key), pathOf(key)); }

    void optionalReal(const char *key, double &target)
    {
        if (has(key))
            target = realNumber(take(key), pathOf(key));
    }

    // Which of two fields that exclude each other is given; exactly one must be.
    bool firstOfEither(const char *first, const char *second) const
    {
        // Equal answers mean that both or neither are given, and both cases are errors. Nothing is
        // marked as read here, so the caller must still take the field that was chosen.
        const bool hasFirst = has(first);
        if (hasFirst == has(second))
            fail(m_path, QStringLiteral("expected exactly one of \"%1\" and \"%2\"")
                             .arg(QLatin1String(first), QLatin1String(second)));
        return hasFirst;
    }

    // Must come after the last take of a reader, since a field not yet taken counts as unknown.
    // With it, a wave holding "amplitud" fails instead of running with the default amplitude.
    void rejectUnknown() const
    {
        for (auto it = m_object.begin(); it != m_object.end(); ++it) {
            if (!m_read.contains(it.key()))
                fail(pathOf(it.key()), QStringLiteral("unknown field"));
        }
    }

private:
    QString m_path;
    QJsonObject m_object;
    QSet<QString> m_read;
};

// Element 2 of devices becomes devices[2].
QString indexed(const QString &path, qsizetype index)
{
    return QStringLiteral("%1[%2]").arg(path).arg(index);
}

QJsonArray arrayAt(const QJsonValue &value, const QString &path)
{
    if (!value.isArray())
        wrongValue(path, QStringLiteral("an array"), value);
    return value.toArray();
}

// A millisecond value handed over as text: a text is kept exactly as written
// (so a file can hold a malformed one), a whole number becomes its decimal text.
QString millisText(const QJsonValue &value, const QString &path)
{
    // The text is not checked, so even "abc" or an empty text reaches the recording unchanged; the
    // number 120000 becomes "120000".
    if (value.isString())
        return value.toString();
    if (const auto number = exactInteger(value))
        return QString::number(*number);
    wrongValue(path, QStringLiteral("a text or a whole number of milliseconds"), value);
}

// Bounds sizes, positions and periods alike, so they share the limit of the sample source.
constexpr qint64 maxSize = SampleSource::maximumSize;

// Only the spacing and the rise are required; position and length keep the defaults of the
// structure when they are left out.
SampleSource::Excursion readExcursion(const QJsonValue &value, const QString &path)
{
    Fields fields(value, path);
    SampleSource::Excursion excursion;
    excursion.everySamples = fields.requireWhole("everySamples", 1, maxSize);
    fields.optionalWhole("atSample", 0, maxSize, excursion.atSample);
    fields.optionalWhole("lengthSamples", 1, maxSize, excursion.lengthSamples);
    excursion.rise = fields.requireReal("rise");
    fields.rejectUnknown();
    return excursion;
}

SampleSource::Wave readWave(const QJsonValue &value, const QString &path)
{
    Fields fields(value, path);
    SampleSource::Wave wave;
    wave.mean = fields.requireReal("mean");
    fields.optionalReal("amplitude", wave.amplitude);
    fields.optionalWhole("periodSamples", 1, maxSize, wave.periodSamples);
    fields.optionalWhole("phaseSamples", 0, maxSize, wave.phaseSamples);
    // An absent excursion leaves the one the wave has by default.
    if (fields.has("excursion"))
        wave.excursion = readExcursion(fields.take("excursion"), fields.pathOf("excursion"));
    fields.optionalWhole("noise", 0, int32Max / 2, wave.noise);
    fields.optionalWhole("seed", 0, std::numeric_limits<qint64>::max(), wave.seed);
    fields.rejectUnknown();
    // Each part can be within range while their sum is not, so the check waits until all of them
    // are read. It is made on a double, which can hold a sum beyond 32 bits.
    if (SampleSource::peakMagnitude(wave) > double(int32Max)) {
        fail(path, QStringLiteral("mean, amplitude, excursion and noise together reach beyond "
                                  "the 32-bit range of raw samples"));
    }
    return wave;
}

// The size comes from the enclosing object, because whether a ramp fits depends on how many
// samples it runs for.
SampleSource::Ramp readRamp(const QJsonValue &value, const QString &path, qint64 size)
{
    Fields fields(value, path);
    SampleSource::Ramp ramp;
    ramp.start = qint32(fields.requireWhole("start", int32Min, int32Max));
    fields.optionalWhole("step", int32Min, int32Max, ramp.step);
    fields.rejectUnknown();
    // A ramp moves in one direction only, so if its first and last samples fit, those between do
    // too. Start 100, step 10 and size 5 end at 100 + 10 * 4 = 140. For size 0 the maximum keeps
    // the factor at 0, and only the start is checked.
    const qint64 last = qint64(ramp.start) + qint64(ramp.step) * std::max<qint64>(size - 1, 0);
    if (last < int32Min || last > int32Max) {
        fail(path, QStringLiteral("sample %1 would be %2, beyond the 32-bit range of raw samples")
                       .arg(size - 1)
                       .arg(last));
    }
    return ramp;
}

SampleSource readGenerated(const QJsonValue &value, const QString &path)
{
    Fields fields(value, path);
    // The size is read before the shape, since readRamp needs it.
    const QJsonValue sizeValue = fields.require("size");
    const QString sizePath = fields.pathOf("size");
    // Negative and oversized sizes get messages of their own before the general check. The
    // comparison is made on doubles, so it also catches 1e300, which has no 64-bit form.
    if (sizeValue.isDouble() && sizeValue.toDouble() < 0)
        fail(sizePath, QStringLiteral("%1 samples: a size must not be negative").arg(describe(sizeValue)));
    if (sizeValue.isDouble() && sizeValue.toDouble() > double(maxSize)) {
        fail(sizePath, QStringLiteral("%1 samples is more than any log holds (at most %2)")
                           .arg(describe(sizeValue))
                           .arg(maxSize));
    }
    // What is left to refuse here are fractions such as 2.5 and values that are not numbers. Size
    // 0 is allowed.
    const qint64 size = wholeNumber(sizeValue, sizePath, 0, maxSize);

    SampleSource source;
    // The shape that is not chosen cannot be present, so taking one of the two covers every field
    // but the size.
    if (fields.firstOfEither("ramp", "wave"))
        source = SampleSource::generated(size, readRamp(fields.take("ramp"), fields.pathOf("ramp"), size));
    else
        source = SampleSource::generated(size, readWave(fields.take("wave"), fields.pathOf("wave")));
    fields.rejectUnknown();
    return source;
}

// Both fields are optional, so an empty object gives the same rule as leaving celsius out.
CelsiusRule readCelsius(const QJsonValue &value, const QString &path)
{
    Fields fields(value, path);
    CelsiusRule rule;
    fields.optionalReal("scale", rule.scale);
    fields.optionalReal("offset", rule.offset);
    fields.rejectUnknown();
    return rule;
}

std::shared_ptr<const RecordingDescription> readRecording(const QJsonValue &value, const QString &path)
{
    Fields fields(value, path);
    auto recording = std::make_shared<RecordingDescription>();
    recording->startMillis = millisText(fields.require("startMillis"), fields.pathOf("startMillis"));
    // An absent offset means the first sample falls on the start itself.
    recording->firstSampleOffsetMillis = QStringLiteral("0");
    if (fields.has("firstSampleOffsetMillis")) {
        recording->firstSampleOffsetMillis = millisText(fields.take("firstSampleOffsetMillis"),
                                                        fields.pathOf("firstSampleOffsetMillis"));
    }
    // The whole 32-bit range is accepted, zero and negative intervals included, so a description
    // can hold an interval that makes no sense for a real log.
    fields.optionalWhole("intervalMinutes", int32Min, int32Max, recording->intervalMinutes);

    if (fields.firstOfEither("samples", "generated")) {
        const QString samplesPath = fields.pathOf("samples");
        const QJsonArray samples = arrayAt(fields.take("samples"), samplesPath);
        std::vector<qint32> raw;
        raw.reserve(size_t(samples.size()));
        // Each sample is checked with its index in the path, so one bad entry in a long list is
        // reported as, say, samples[812]. An empty list is accepted and gives an empty source.
        for (qsizetype i = 0; i < samples.size(); ++i)
            raw.push_back(qint32(wholeNumber(samples.at(i), indexed(samplesPath, i), int32Min, int32Max)));
        recording->samples = SampleSource::listed(std::move(raw));
    } else {
        recording->samples = readGenerated(fields.take("generated"), fields.pathOf("generated"));
    }
    if (fields.has("celsius"))
        recording->celsius = readCelsius(fields.take("celsius"), fields.pathOf("celsius"));
    fields.rejectUnknown();
    return recording;
}

// The family can come from its own field, from the end of the address, or from both when they
// agree. The position is used only to make an address for a device listed without one.
DeviceDescription readDevice(const QJsonValue &value, const QString &path, qsizetype position)
{
    Fields fields(value, path);
    DeviceDescription device;
    const bool hasFamily = fields.has("family");
    const bool hasAddress = fields.has("address");
    if (!hasFamily && !hasAddress)
        fail(path, QStringLiteral("expected \"family\", \"address\" or both"));
    fields.optionalWhole("family", 0, 0xFF, device.family);
    if (hasAddress) {
        const QString addressPath = fields.pathOf("address");
        const QJsonValue address = fields.take("address");
        // toString gives an empty text for a value that is not a string, so the type is tested as
        // well before the address is accepted.
        const std::optional<quint8> family = DeviceAddress::familyOf(address.toString());
        if (!address.isString() || !family)
            wrongValue(addressPath, QStringLiteral("16 hexadecimal digits"), address);
        // The last two digits are hexadecimal while the family field is decimal: an address ending
        // in 21 matches family 33.
        if (hasFamily && *family != device.family) {
            fail(addressPath, QStringLiteral("the address ends in family %1, not the device's family %2")
                                  .arg(*family)
                                  .arg(device.family));
        }
        device.family = *family;
        // Upper case gives each address a single spelling, which the search for duplicates in
        // readBus compares exactly.
        device.address = address.toString().toUpper();
    } else {
        // Distinct serial numbers for devices listed without an address.
        device.address = DeviceAddress::make(device.family, 0x00000B0D5000ULL + quint64(position));
    }

    // Runs after the family is settled, since a logger must have a recording and any other device
    // must not.
    if (device.family == loggerFamily) {
        device.recording = readRecording(fields.require("recording"), fields.pathOf("recording"));
    } else if (fields.has("recording")) {
        fail(fields.pathOf("recording"),
             QStringLiteral("only devices of family %1 keep a recording").arg(loggerFamily));
    }
    fields.rejectUnknown();
    return device;
}

// 64-bit values may be given as text too, since a JSON number cannot carry all 64 bits.
template<typename Number>
QVariant sixtyFourBits(const QJsonValue &given, const QString &path, const QString &type)
{
    bool ok = false;
    Number number = 0;
    // The text is converted directly to the wanted type, and ok turns false when it is no number
    // or does not fit. A JSON number is taken only when it is an exact integer, and for the
    // unsigned type only when it is not negative. 18446744073709551615 therefore has to be given
    // as a text for uint64.
    if (given.isString()) {
        if constexpr (std::is_signed_v<Number>)
            number = given.toString().toLongLong(&ok);
        else
            number = given.toString().toULongLong(&ok);
    } else if (const auto exact = exactInteger(given); exact && (std::is_signed_v<Number> || *exact >= 0)) {
        number = Number(*exact);
        ok = true;
    }
    if (!ok)
        wrongValue(path, QStringLiteral("a whole number (as a number or a text) that fits %1").arg(type), given);
    return QVariant::fromValue(number);
}

QVariant specialDouble(const QJsonValue &given, const QString &path)
{
    // JSON has no literals for infinity or not-a-number, so these are given as texts, in exactly
    // this lower-case spelling. Ordinary numbers take the plain path.
    if (!given.isString())
        return QVariant(realNumber(given, path));
    const QString text = given.toString();
    if (text == u"nan")
        return QVariant(std::numeric_limits<double>::quiet_NaN());
    if (text == u"inf")
        return QVariant(std::numeric_limits<double>::infinity());
    if (text == u"-inf")
        return QVariant(-std::numeric_limits<double>::infinity());
    wrongValue(path, QStringLiteral("a number, \"nan\", \"inf\" or \"-inf\""), given);
}

QVariant readTypedResult(const QJsonValue &value, const QString &path)
{
    Fields fields(value, path);
    const QJsonValue typeValue = fields.require("type");
    const QString type = typeValue.toString();
    // Stays an invalid QVariant for type "empty". As value is not taken in that case, giving one
    // is reported as an unknown field.
    QVariant result;
    if (type != u"empty") {
        const QJsonValue given = fields.require("value");
        const QString valuePath = fields.pathOf("value");
        if (type == u"int") {
            // The declared type decides the type in the variant, so 5 can be injected as an int, a
            // 64-bit integer or a double, which a plain JSON 5 cannot express.
            result = QVariant(int(wholeNumber(given, valuePath, int32Min, int32Max)));
        } else if (type == u"int64") {
            result = sixtyFourBits<qlonglong>(given, valuePath, type);
        } else if (type == u"uint64") {
            result = sixtyFourBits<qulonglong>(given, valuePath, type);
        } else if (type == u"double") {
            result = specialDouble(given, valuePath);
        } else if (type == u"string") {
            if (!given.isString())
                wrongValue(valuePath, QStringLiteral("a text"), given);
            result = QVariant(given.toString());
        } else if (type == u"bool") {
            if (!given.isBool())
                wrongValue(valuePath, QStringLiteral("true or false"), given);
            result = QVariant(given.toBool());
        } else {
            wrongValue(fields.pathOf("type"),
                       QStringLiteral("one of \"empty\", \"int\", \"int64\", \"uint64\", "
                                      "\"double\", \"string\", \"bool\""),
                       typeValue);
        }
    }
    fields.rejectUnknown();
    return result;
}

// Plain JSON values stand for themselves; an object names a type the plain
// ones cannot express (an empty answer, a 64-bit number, not-a-number).
QVariant readResult(const QJsonValue &value, const QString &path)
{
    switch (value.type()) {
    case QJsonValue::Null:
        // A valid variant that holds a null pointer, unlike the invalid one that the typed "empty"
        // gives.
        return QVariant::fromValue(nullptr);
    case QJsonValue::Bool:
        return QVariant(value.toBool());
    case QJsonValue::String:
        return QVariant(value.toString());
    case QJsonValue::Double:
        // The narrowest fitting type is chosen: 5 becomes an int, 5000000000 a 64-bit integer and
        // 2.5 a double.
        if (const auto number = exactInteger(value)) {
            if (*number >= int32Min && *number <= int32Max)
                return QVariant(int(*number));
            return QVariant(*number);
        }
        return QVariant(value.toDouble());
    case QJsonValue::Object:
        return readTypedResult(value, path);
    default:
        // Reached by arrays, which have no meaning as a result.
        wrongValue(path, QStringLiteral("null, true, false, a number, a text or a typed object"), value);
    }
}

// The operation is read first, because it decides which argument field is allowed and whether a
// result can be injected at all.
Injection readInjection(const QJsonValue &value, const QString &path)
{
    Fields fields(value, path);
    Injection injection;
    const QJsonValue name = fields.require("operation");
    const std::optional<Operation> operation = operationFromName(name.toString());
    if (!name.isString() || !operation)
        wrongValue(fields.pathOf("operation"), QStringLiteral("the name of an operation, such as \"getAt\""), name);
    injection.operation = *operation;

    // Calls are counted from 1; without the field, the default of the structure stays.
    fields.optionalWhole("call", 1, std::numeric_limits<qint64>::max(), injection.call);
    // The name of the argument field depends on the operation. Where there is none, no such field
    // is taken, and one that is given ends in the unknown field error.
    const QString selector = argumentSelectorName(*operation);
    if (!selector.isEmpty() && fields.has(selector)) {
        // An index for getAt runs from 0 to the largest log size, while other arguments may be any
        // 32-bit number, negative ones included.
        const bool isIndex = *operation == Operation::GetAt;
        injection.argument = wholeNumber(fields.take(selector), fields.pathOf(selector),
                                         isIndex ? 0 : int32Min, isIndex ? maxSize : int32Max);
    }

    if (fields.firstOfEither("fail", "result")) {
        const QJsonValue text = fields.take("fail");
        if (!text.isString())
            wrongValue(fields.pathOf("fail"), QStringLiteral("the error's text"), text);
        injection.failure = text.toString();
    } else {
        const QString resultPath = fields.pathOf("result");
        // Checked before the value is read, so the message names the operation as the reason and
        // not some detail of the value.
        if (!answersWithVariant(*operation)) {
            fail(resultPath, QStringLiteral("%1 does not answer with a value; only \"fail\" can be injected")
                                 .arg(operationName(*operation)));
        }
        injection.result = readResult(fields.take("result"), resultPath);
    }
    fields.rejectUnknown();
    return injection;
}

Delay readDelay(const QJsonValue &value, const QString &path)
{
    Fields fields(value, path);
    Delay delay;
    const QJsonValue name = fields.require("operation");
    const std::optional<Operation> operation = operationFromName(name.toString());
    if (!name.isString() || !operation)
        wrongValue(fields.pathOf("operation"), QStringLiteral("the name of an operation, such as \"getAt\""), name);
    delay.operation = *operation;

    fields.optionalWhole("call", 1, std::numeric_limits<qint64>::max(), delay.call);
    // For other operations index is not taken, so giving it fails as an unknown field.
    if (*operation == Operation::GetAt)
        fields.optionalWhole("index", 0, maxSize, delay.index);

    const QString millisPath = fields.pathOf("millis");
    const QJsonValue millis = fields.require("millis");
    const QString range = QStringLiteral("a number of milliseconds from 0 to %1").arg(Delay::maximumMillis);
    if (!millis.isDouble())
        wrongValue(millisPath, range, millis);
    // Fractions are kept, so 0.5 delays a call by half a millisecond.
    delay.millis = millis.toDouble();
    // Written as a negated range test, so that a value which compares false with everything would
    // be refused too.
    if (!(delay.millis >= 0 && delay.millis <= double(Delay::maximumMillis)))
        fail(millisPath, QStringLiteral("%1 is out of range (expected %2)").arg(describe(millis), range));
    fields.rejectUnknown();
    return delay;
}

// All three lists are optional, and an empty object describes a bus without devices. Their order
// is kept, which for devices is the order of the search.
BusDescription readBus(const QJsonValue &value)
{
    Fields fields(value, QString());
    BusDescription bus;
    if (fields.has("devices")) {
        const QJsonArray devices = arrayAt(fields.take("devices"), fields.pathOf("devices"));
        QSet<QString> addresses;
        for (qsizetype i = 0; i < devices.size(); ++i) {
            const QString path = indexed(fields.pathOf("devices"), i);
            DeviceDescription device = readDevice(devices.at(i), path, i);
            // Addresses made up by readDevice are compared as well, so a written address that
            // happens to equal one of them is refused.
            if (addresses.contains(device.address))
                fail(path, QStringLiteral("the address %1 is given to two devices").arg(device.address));
            addresses.insert(device.address);
            bus.devices.push_back(std::move(device));
        }
    }
    if (fields.has("injections")) {
        const QJsonArray injections = arrayAt(fields.take("injections"), fields.pathOf("injections"));
        for (qsizetype i = 0; i < injections.size(); ++i)
            bus.injections.push_back(readInjection(injections.at(i), indexed(fields.pathOf("injections"), i)));
    }
    if (fields.has("delays")) {
        const QJsonArray delays = arrayAt(fields.take("delays"), fields.pathOf("delays"));
        for (qsizetype i = 0; i < delays.size(); ++i)
            bus.delays.push_back(readDelay(delays.at(i), indexed(fields.pathOf("delays"), i)));
    }
    fields.rejectUnknown();
    return bus;
}

// What a file that is not a regular one is, for the error that refuses it.
QString kindOfFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO, which could block the download forever");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device, which could be read without end");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a special file");
}

QString lineAndColumn(const QByteArray &text, qsizetype offset)
{
    // Keeps an offset outside the text from reaching left with a bad length.
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    const QByteArray before = text.left(offset);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = offset - (before.lastIndexOf('\n') + 1) + 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

} // namespace

// The checks run from cheap to costly: open, kind of file, reported size, then the content itself.
// Each failure throws the same kind of error, starting with the path.
BusDescription BusDescriptionReader::readFile(const QString &path, qint64 sizeLimit)
{
    // Builds the error without throwing it, so that each throw stays visible where it happens.
    const auto refuse = [&path](const QString &why) {
        return DeviceAccessError(QStringLiteral("The bus description \"%1\" %2.").arg(path, why));
    };
    // Opened without blocking, so a FIFO with no writer is refused below
    // instead of holding the download forever; for a regular file it changes nothing.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        throw refuse(QStringLiteral("cannot be read: %1").arg(qt_error_string(errno)));
    // Once opened, the file object owns the descriptor and closes it on every way out, thrown
    // errors included. If opening fails it has not taken it over, so it is closed by hand.
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw refuse(QStringLiteral("cannot be read: %1").arg(file.errorString()));
    }

    // Asks about the open descriptor and not the path, so the file that is checked is the one that
    // is read, even if the path is replaced in between.
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        throw refuse(QStringLiteral("cannot be read: %1").arg(qt_error_string(errno)));
    if (!S_ISREG(status.st_mode))
        throw refuse(QStringLiteral("is not a regular file but %1").arg(kindOfFile(status.st_mode)));
    if (status.st_size > sizeLimit) {
        throw refuse(QStringLiteral("is too large: %1 bytes, at most %2")
                         .arg(qint64(status.st_size))
                         .arg(sizeLimit));
    }

    // The reported size is not trusted (files of the kernel's pseudo file
    // systems report none, a file may grow while read): reading stops one byte
    // past the limit whatever it said.
    QByteArray json;
    // Only spares reallocations; the size checked above keeps it within the limit.
    json.reserve(qsizetype(status.st_size));
    constexpr qint64 chunk = 64 * 1024;
    while (json.size() <= sizeLimit) {
        const qsizetype before = json.size();
        // With a limit of 100, the first request is for 101 bytes. A file of exactly 100 then gets
        // a request for 1 more, reads 0 and ends; a longer one reaches 101 and is refused below.
        const qint64 wanted = std::min(chunk, sizeLimit + 1 - before);
        // The buffer is grown to receive the whole request and then cut back to what arrived, so a
        // short read leaves no filler bytes in the JSON.
        json.resize(before + qsizetype(wanted));
        const qint64 got = file.read(json.data() + before, wanted);
        if (got < 0)
            throw refuse(QStringLiteral("cannot be read: %1").arg(file.errorString()));
        json.resize(before + qsizetype(got));
        if (got == 0)
            break;
    }
    if (json.size() > sizeLimit)
        throw refuse(QStringLiteral("is too large: more than %1 bytes").arg(sizeLimit));
    return parse(json, path);
}

// Also usable without a file: the source only names the text in error messages.
BusDescription BusDescriptionReader::parse(const QByteArray &json, const QString &source)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw DeviceAccessError(QStringLiteral("The bus description \"%1\" is not valid JSON: %2 at offset %3 (%4).")
                                    .arg(source, parseError.errorString())
                                    .arg(parseError.offset)
                                    .arg(lineAndColumn(json, parseError.offset)));
    }
    try {
        // A top-level array is passed on as it is, so that Fields refuses it with the same wording
        // as any other wrong value.
        return readBus(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
    } catch (const Problem &problem) {
        throw DeviceAccessError(QStringLiteral("The bus description \"%1\" is wrong at %2: %3.")
                                    .arg(source, problem.path, problem.what));
    }
}

} // namespace orvandel::devicesim
