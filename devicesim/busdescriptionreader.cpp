#include "busdescriptionreader.h"

#include "deviceaddress.h"

#include "platform/deviceaccesserror.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include <cmath>
#include <limits>

namespace orvandel::devicesim {

using platform::DeviceAccessError;

namespace {

constexpr qint64 int32Min = std::numeric_limits<qint32>::min();
constexpr qint64 int32Max = std::numeric_limits<qint32>::max();

// A wrong value: where it is and what is wrong with it.
struct Problem
{
    QString path;
    QString what;
};

[[noreturn]] void fail(const QString &path, const QString &what)
{
    throw Problem{path, what};
}

QString describe(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const QVariant number = value.toVariant();
        return number.userType() == QMetaType::LongLong ? QString::number(number.toLongLong())
                                                        : QString::number(value.toDouble(), 'g', 17);
    }
    case QJsonValue::String: {
        QString text = value.toString();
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
    if (!value.isDouble())
        return std::nullopt;
    const QVariant number = value.toVariant();
    if (number.userType() != QMetaType::LongLong)
        return std::nullopt;
    return number.toLongLong();
}

qint64 wholeNumber(const QJsonValue &value, const QString &path, qint64 min, qint64 max)
{
    const auto range = QStringLiteral("a whole number from %1 to %2").arg(min).arg(max);
    const std::optional<qint64> number = exactInteger(value);
    if (!number) {
        // A number too large for 64 bits is a size or count out of all
        // proportion, which deserves its own words.
        if (value.isDouble() && std::isfinite(value.toDouble())
            && value.toDouble() == std::trunc(value.toDouble())) {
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
    Fields(const QJsonValue &value, QString path)
        : m_path(std::move(path))
    {
        if (!value.isObject())
            wrongValue(m_path.isEmpty() ? QStringLiteral("(top level)") : m_path, QStringLiteral("an object"), value);
        m_object = value.toObject();
    }

    QString pathOf(const QString &key) const
    {
        return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key;
    }

    bool has(const QString &key) const { return m_object.contains(key); }

    QJsonValue take(const QString &key)
    {
        m_read.insert(key);
        return m_object.value(key);
    }

    QJsonValue require(const QString &key)
    {
        if (!has(key))
            fail(pathOf(key), QStringLiteral("missing"));
        return take(key);
    }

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
    if (value.isString())
        return value.toString();
    if (const auto number = exactInteger(value))
        return QString::number(*number);
    wrongValue(path, QStringLiteral("a text or a whole number of milliseconds"), value);
}

SampleSource::Excursion readExcursion(const QJsonValue &value, const QString &path)
{
    Fields fields(value, path);
    SampleSource::Excursion excursion;
    excursion.everySamples = wholeNumber(fields.require(QStringLiteral("everySamples")),
                                         fields.pathOf(QStringLiteral("everySamples")), 1, SampleSource::maximumSize);
    if (fields.has(QStringLiteral("atSample"))) {
        excursion.atSample = wholeNumber(fields.take(QStringLiteral("atSample")),
                                         fields.pathOf(QStringLiteral("atSample")), 0, SampleSource::maximumSize);
    }
    if (fields.has(QStringLiteral("lengthSamples"))) {
        excursion.lengthSamples = wholeNumber(fields.take(QStringLiteral("lengthSamples")),
                                              fields.pathOf(QStringLiteral("lengthSamples")), 1, SampleSource::maximumSize);
    }
    excursion.rise = realNumber(fields.require(QStringLiteral("rise")), fields.pathOf(QStringLiteral("rise")));
    fields.rejectUnknown();
    return excursion;
}

SampleSource::Wave readWave(const QJsonValue &value, const QString &path)
{
    Fields fields(value, path);
    SampleSource::Wave wave;
    wave.mean = realNumber(fields.require(QStringLiteral("mean")), fields.pathOf(QStringLiteral("mean")));
    if (fields.has(QStringLiteral("amplitude")))
        wave.amplitude = realNumber(fields.take(QStringLiteral("amplitude")), fields.pathOf(QStringLiteral("amplitude")));
    if (fields.has(QStringLiteral("periodSamples"))) {
        wave.periodSamples = wholeNumber(fields.take(QStringLiteral("periodSamples")),
                                         fields.pathOf(QStringLiteral("periodSamples")), 1, SampleSource::maximumSize);
    }
    if (fields.has(QStringLiteral("phaseSamples"))) {
        wave.phaseSamples = wholeNumber(fields.take(QStringLiteral("phaseSamples")),
                                        fields.pathOf(QStringLiteral("phaseSamples")), 0, SampleSource::maximumSize);
    }
    if (fields.has(QStringLiteral("excursion")))
        wave.excursion = readExcursion(fields.take(QStringLiteral("excursion")), fields.pathOf(QStringLiteral("excursion")));
    if (fields.has(QStringLiteral("noise"))) {
        wave.noise = qint32(wholeNumber(fields.take(QStringLiteral("noise")), fields.pathOf(QStringLiteral("noise")),
                                        0, int32Max / 2));
    }
    if (fields.has(QStringLiteral("seed"))) {
        wave.seed = quint64(wholeNumber(fields.take(QStringLiteral("seed")), fields.pathOf(QStringLiteral("seed")),
                                        0, std::numeric_limits<qint64>::max()));
    }
    fields.rejectUnknown();
    if (SampleSource::peakMagnitude(wave) > double(int32Max)) {
        fail(path, QStringLiteral("mean, amplitude, excursion and noise together reach beyond "
                                  "the 32-bit range of raw samples"));
    }
    return wave;
}

SampleSource readGenerated(const QJsonValue &value, const QString &path)
{
    Fields fields(value, path);
    const QString sizePath = fields.pathOf(QStringLiteral("size"));
    const QJsonValue sizeValue = fields.require(QStringLiteral("size"));
    if (sizeValue.isDouble() && sizeValue.toDouble() < 0)
        fail(sizePath, QStringLiteral("%1 samples: a size must not be negative").arg(describe(sizeValue)));
    if (sizeValue.isDouble() && sizeValue.toDouble() > double(SampleSource::maximumSize)) {
        fail(sizePath, QStringLiteral("%1 samples is more than any log holds (at most %2)")
                           .arg(describe(sizeValue))
                           .arg(SampleSource::maximumSize));
    }
    const qint64 size = wholeNumber(sizeValue, sizePath, 0, SampleSource::maximumSize);

    const bool hasRamp = fields.has(QStringLiteral("ramp"));
    if (hasRamp == fields.has(QStringLiteral("wave")))
        fail(path, QStringLiteral("expected exactly one of \"ramp\" and \"wave\""));
    SampleSource source;
    if (hasRamp) {
        const QString rampPath = fields.pathOf(QStringLiteral("ramp"));
        Fields ramp(fields.take(QStringLiteral("ramp")), rampPath);
        SampleSource::Ramp rule;
        rule.start = qint32(wholeNumber(ramp.require(QStringLiteral("start")), ramp.pathOf(QStringLiteral("start")),
                                        int32Min, int32Max));
        if (ramp.has(QStringLiteral("step"))) {
            rule.step = qint32(wholeNumber(ramp.take(QStringLiteral("step")), ramp.pathOf(QStringLiteral("step")),
                                           int32Min, int32Max));
        }
        ramp.rejectUnknown();
        const qint64 last = qint64(rule.start) + qint64(rule.step) * std::max<qint64>(size - 1, 0);
        if (last < int32Min || last > int32Max) {
            fail(rampPath, QStringLiteral("sample %1 would be %2, beyond the 32-bit range of raw samples")
                               .arg(size - 1)
                               .arg(last));
        }
        source = SampleSource::generated(size, rule);
    } else {
        source = SampleSource::generated(size, readWave(fields.take(QStringLiteral("wave")),
                                                        fields.pathOf(QStringLiteral("wave"))));
    }
    fields.rejectUnknown();
    return source;
}

CelsiusRule readCelsius(const QJsonValue &value, const QString &path)
{
    Fields fields(value, path);
    CelsiusRule rule;
    if (fields.has(QStringLiteral("scale")))
        rule.scale = realNumber(fields.take(QStringLiteral("scale")), fields.pathOf(QStringLiteral("scale")));
    if (fields.has(QStringLiteral("offset")))
        rule.offset = realNumber(fields.take(QStringLiteral("offset")), fields.pathOf(QStringLiteral("offset")));
    fields.rejectUnknown();
    return rule;
}

std::shared_ptr<const RecordingDescription> readRecording(const QJsonValue &value, const QString &path)
{
    Fields fields(value, path);
    auto recording = std::make_shared<RecordingDescription>();
    recording->startMillis = millisText(fields.require(QStringLiteral("startMillis")),
                                        fields.pathOf(QStringLiteral("startMillis")));
    recording->firstSampleOffsetMillis = QStringLiteral("0");
    if (fields.has(QStringLiteral("firstSampleOffsetMillis"))) {
        recording->firstSampleOffsetMillis = millisText(fields.take(QStringLiteral("firstSampleOffsetMillis")),
                                                        fields.pathOf(QStringLiteral("firstSampleOffsetMillis")));
    }
    if (fields.has(QStringLiteral("intervalMinutes"))) {
        recording->intervalMinutes = qint32(wholeNumber(fields.take(QStringLiteral("intervalMinutes")),
                                                        fields.pathOf(QStringLiteral("intervalMinutes")),
                                                        int32Min, int32Max));
    }

    const bool listed = fields.has(QStringLiteral("samples"));
    if (listed == fields.has(QStringLiteral("generated")))
        fail(path, QStringLiteral("expected exactly one of \"samples\" and \"generated\""));
    if (listed) {
        const QString samplesPath = fields.pathOf(QStringLiteral("samples"));
        const QJsonArray samples = arrayAt(fields.take(QStringLiteral("samples")), samplesPath);
        std::vector<qint32> raw;
        raw.reserve(size_t(samples.size()));
        for (qsizetype i = 0; i < samples.size(); ++i)
            raw.push_back(qint32(wholeNumber(samples.at(i), indexed(samplesPath, i), int32Min, int32Max)));
        recording->samples = SampleSource::listed(std::move(raw));
    } else {
        recording->samples = readGenerated(fields.take(QStringLiteral("generated")),
                                           fields.pathOf(QStringLiteral("generated")));
    }
    if (fields.has(QStringLiteral("celsius")))
        recording->celsius = readCelsius(fields.take(QStringLiteral("celsius")), fields.pathOf(QStringLiteral("celsius")));
    fields.rejectUnknown();
    return recording;
}

DeviceDescription readDevice(const QJsonValue &value, const QString &path, qsizetype position)
{
    Fields fields(value, path);
    DeviceDescription device;
    const bool hasFamily = fields.has(QStringLiteral("family"));
    const bool hasAddress = fields.has(QStringLiteral("address"));
    if (!hasFamily && !hasAddress)
        fail(path, QStringLiteral("expected \"family\", \"address\" or both"));
    if (hasFamily) {
        device.family = quint8(wholeNumber(fields.take(QStringLiteral("family")),
                                           fields.pathOf(QStringLiteral("family")), 0, 0xFF));
    }
    if (hasAddress) {
        const QString addressPath = fields.pathOf(QStringLiteral("address"));
        const QJsonValue address = fields.take(QStringLiteral("address"));
        const std::optional<quint8> family = DeviceAddress::familyOf(address.toString());
        if (!address.isString() || !family)
            wrongValue(addressPath, QStringLiteral("16 hexadecimal digits"), address);
        if (hasFamily && *family != device.family) {
            fail(addressPath, QStringLiteral("the address ends in family %1, not the device's family %2")
                                  .arg(*family)
                                  .arg(device.family));
        }
        device.family = *family;
        device.address = address.toString().toUpper();
    } else {
        // Distinct serial numbers for devices listed without an address.
        device.address = DeviceAddress::make(device.family, 0x00000B0D5000ULL + quint64(position));
    }

    if (device.family == loggerFamily) {
        device.recording = readRecording(fields.require(QStringLiteral("recording")),
                                         fields.pathOf(QStringLiteral("recording")));
    } else if (fields.has(QStringLiteral("recording"))) {
        fail(fields.pathOf(QStringLiteral("recording")),
             QStringLiteral("only devices of family %1 keep a recording").arg(loggerFamily));
    }
    fields.rejectUnknown();
    return device;
}

QVariant readTypedResult(const QJsonValue &value, const QString &path)
{
    Fields fields(value, path);
    const QString typePath = fields.pathOf(QStringLiteral("type"));
    const QJsonValue typeValue = fields.require(QStringLiteral("type"));
    const QString type = typeValue.toString();
    const QString valuePath = fields.pathOf(QStringLiteral("value"));
    QVariant result;
    if (type == u"empty") {
        result = QVariant();
    } else {
        const QJsonValue given = fields.require(QStringLiteral("value"));
        if (type == u"int") {
            result = QVariant(int(wholeNumber(given, valuePath, int32Min, int32Max)));
        } else if (type == u"int64" || type == u"uint64") {
            // Given as text too, since a JSON number cannot carry all 64 bits.
            const QString text = given.isString() ? given.toString() : describe(given);
            bool ok = false;
            if (type == u"int64")
                result = QVariant(text.toLongLong(&ok));
            else
                result = QVariant(text.toULongLong(&ok));
            if (!ok || !(given.isString() || exactInteger(given)))
                wrongValue(valuePath, QStringLiteral("a whole number (as a number or a text) that fits %1").arg(type), given);
        } else if (type == u"double") {
            if (given.isString()) {
                const QString text = given.toString();
                if (text == u"nan")
                    result = QVariant(std::numeric_limits<double>::quiet_NaN());
                else if (text == u"inf")
                    result = QVariant(std::numeric_limits<double>::infinity());
                else if (text == u"-inf")
                    result = QVariant(-std::numeric_limits<double>::infinity());
                else
                    wrongValue(valuePath, QStringLiteral("a number, \"nan\", \"inf\" or \"-inf\""), given);
            } else {
                result = QVariant(realNumber(given, valuePath));
            }
        } else if (type == u"string") {
            if (!given.isString())
                wrongValue(valuePath, QStringLiteral("a text"), given);
            result = QVariant(given.toString());
        } else if (type == u"bool") {
            if (!given.isBool())
                wrongValue(valuePath, QStringLiteral("true or false"), given);
            result = QVariant(given.toBool());
        } else {
            wrongValue(typePath, QStringLiteral("one of \"empty\", \"int\", \"int64\", \"uint64\", "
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
        return QVariant::fromValue(nullptr);
    case QJsonValue::Bool:
        return QVariant(value.toBool());
    case QJsonValue::String:
        return QVariant(value.toString());
    case QJsonValue::Double:
        if (const auto number = exactInteger(value)) {
            if (*number >= int32Min && *number <= int32Max)
                return QVariant(int(*number));
            return QVariant(*number);
        }
        return QVariant(value.toDouble());
    case QJsonValue::Object:
        return readTypedResult(value, path);
    default:
        wrongValue(path, QStringLiteral("null, true, false, a number, a text or a typed object"), value);
    }
}

Injection readInjection(const QJsonValue &value, const QString &path)
{
    Fields fields(value, path);
    Injection injection;
    const QString operationPath = fields.pathOf(QStringLiteral("operation"));
    const QJsonValue name = fields.require(QStringLiteral("operation"));
    const std::optional<Operation> operation = operationFromName(name.toString());
    if (!name.isString() || !operation)
        wrongValue(operationPath, QStringLiteral("the name of an operation, such as \"getAt\""), name);
    injection.operation = *operation;

    if (fields.has(QStringLiteral("call"))) {
        injection.call = wholeNumber(fields.take(QStringLiteral("call")), fields.pathOf(QStringLiteral("call")), 1,
                                     std::numeric_limits<qint64>::max());
    }
    const QString selector = argumentSelectorName(*operation);
    if (!selector.isEmpty() && fields.has(selector)) {
        const qint64 min = *operation == Operation::GetAt ? 0 : int32Min;
        injection.argument = wholeNumber(fields.take(selector), fields.pathOf(selector), min,
                                         *operation == Operation::GetAt ? SampleSource::maximumSize : int32Max);
    }

    const bool fails = fields.has(QStringLiteral("fail"));
    if (fails == fields.has(QStringLiteral("result")))
        fail(path, QStringLiteral("expected exactly one of \"fail\" and \"result\""));
    if (fails) {
        const QJsonValue text = fields.take(QStringLiteral("fail"));
        if (!text.isString())
            wrongValue(fields.pathOf(QStringLiteral("fail")), QStringLiteral("the error's text"), text);
        injection.failure = text.toString();
    } else {
        const QString resultPath = fields.pathOf(QStringLiteral("result"));
        if (!answersWithVariant(*operation)) {
            fail(resultPath, QStringLiteral("%1 does not answer with a value; only \"fail\" can be injected")
                                 .arg(operationName(*operation)));
        }
        injection.result = readResult(fields.take(QStringLiteral("result")), resultPath);
    }
    fields.rejectUnknown();
    return injection;
}

BusDescription readBus(const QJsonValue &value)
{
    Fields fields(value, QString());
    BusDescription bus;
    if (fields.has(QStringLiteral("devices"))) {
        const QJsonArray devices = arrayAt(fields.take(QStringLiteral("devices")), QStringLiteral("devices"));
        QSet<QString> addresses;
        for (qsizetype i = 0; i < devices.size(); ++i) {
            const QString path = indexed(QStringLiteral("devices"), i);
            DeviceDescription device = readDevice(devices.at(i), path, i);
            if (addresses.contains(device.address))
                fail(path, QStringLiteral("the address %1 is given to two devices").arg(device.address));
            addresses.insert(device.address);
            bus.devices.push_back(std::move(device));
        }
    }
    if (fields.has(QStringLiteral("injections"))) {
        const QJsonArray injections = arrayAt(fields.take(QStringLiteral("injections")), QStringLiteral("injections"));
        for (qsizetype i = 0; i < injections.size(); ++i)
            bus.injections.push_back(readInjection(injections.at(i), indexed(QStringLiteral("injections"), i)));
    }
    fields.rejectUnknown();
    return bus;
}

QString lineAndColumn(const QByteArray &text, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    const QByteArray before = text.left(offset);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = offset - (before.lastIndexOf('\n') + 1) + 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

} // namespace

BusDescription BusDescriptionReader::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw DeviceAccessError(QStringLiteral("The bus description \"%1\" cannot be read: %2.")
                                    .arg(path, file.errorString()));
    }
    if (file.size() > maximumFileSize) {
        throw DeviceAccessError(QStringLiteral("The bus description \"%1\" is too large: %2 bytes, at most %3.")
                                    .arg(path)
                                    .arg(file.size())
                                    .arg(maximumFileSize));
    }
    return parse(file.readAll(), path);
}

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
        return readBus(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
    } catch (const Problem &problem) {
        throw DeviceAccessError(QStringLiteral("The bus description \"%1\" is wrong at %2: %3.")
                                    .arg(source, problem.path, problem.what));
    }
}

} // namespace orvandel::devicesim
