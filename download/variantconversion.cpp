#include "variantconversion.h"

#include "platform/deviceaccesserror.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMetaType>

#include <cmath>
#include <limits>
#include <optional>

namespace orvandel::download {

using platform::DeviceAccessError;

namespace {

// The context translators find this file's texts under.
class Text final
{
    Q_DECLARE_TR_FUNCTIONS(VariantConversion)
};

// A number answer: whole numbers are kept exact, everything else as a real.
struct Number final
{
    bool isInteger = false;
    qint64 integer = 0;
    double real = 0.0;

    double value() const { return isInteger ? double(integer) : real; }
};

bool hasNoValue(const QVariant &answer)
{
    return !answer.isValid() || answer.isNull();
}

bool isText(const QVariant &answer)
{
    return answer.metaType().id() == QMetaType::QString;
}

bool isUnsigned64(const QVariant &answer)
{
    const int type = answer.metaType().id();
    return type == QMetaType::ULong || type == QMetaType::ULongLong;
}

bool isTruthValue(const QVariant &answer)
{
    return answer.metaType().id() == QMetaType::Bool;
}

std::optional<Number> numberFromText(const QString &text)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const qint64 integer = locale.toLongLong(text, &ok);
    if (ok)
        return Number{true, integer, 0.0};
    const double real = locale.toDouble(text, &ok);
    if (ok)
        return Number{false, 0, real};
    return std::nullopt;
}

// The value of an answer that is a T and not null; nullopt for any other.
// The answers a log gives once per sample take this way, which asks the
// variant for its type and its data, and whether it is null only when that
// can be so: a null variant of a number type holds zero, and the question
// costs QtCore more calls than the rest of the reading together.
template<typename T>
std::optional<T> plainValue(const QVariant &answer)
{
    // A variant of any other type goes the general way, which knows it as well.
    if (answer.metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    const T value = *static_cast<const T *>(answer.constData());
    if (value == T() && answer.isNull())
        return std::nullopt;
    return value;
}

// A number answer or a number text; nullopt for anything else.
std::optional<Number> numberOf(const QVariant &answer)
{
    switch (answer.metaType().id()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return Number{true, answer.toLongLong(), 0.0};
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong value = answer.toULongLong();
        if (value <= qulonglong(std::numeric_limits<qint64>::max()))
            return Number{true, qint64(value), 0.0};
        return Number{false, 0, double(value)};
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return Number{false, 0, answer.toDouble()};
    case QMetaType::QString:
        return numberFromText(answer.toString());
    default:
        return std::nullopt;
    }
}

DeviceAccessError answerError(const DeviceCall &call, const QString &problem, const QVariant &answer)
{
    return DeviceAccessError(call.failure(
            Text::tr("the answer %1: %2.").arg(problem, describeAnswer(answer))));
}

DeviceAccessError noValueError(const DeviceCall &call)
{
    return DeviceAccessError(
            call.failure(Text::tr("the answer holds no value.")));
}

// The number an answer holds, or an error saying it holds none.
Number requireNumber(const QVariant &answer, const DeviceCall &call, const QString &expected)
{
    if (hasNoValue(answer))
        throw noValueError(call);
    const std::optional<Number> number = numberOf(answer);
    if (!number)
        throw answerError(call, Text::tr("is not %1").arg(expected), answer);
    return *number;
}

double roundHalfToEven(double value)
{
    if (std::abs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return std::round(value);
}

} // namespace

QString describeAnswer(const QVariant &answer)
{
    if (!answer.isValid())
        return Text::tr("no value");
    if (answer.isNull())
        return Text::tr("null");
    if (isText(answer))
        return u'"' + answer.toString() + u'"';
    if (isTruthValue(answer) || numberOf(answer))
        return answer.toString();
    return Text::tr("a value of type %1").arg(QLatin1String(answer.metaType().name()));
}

bool answerToTruthValue(const QVariant &answer, const DeviceCall &call)
{
    if (hasNoValue(answer))
        return false;
    if (isTruthValue(answer))
        return answer.toBool();
    if (isText(answer)) {
        const QString text = answer.toString().trimmed();
        if (text.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
    }
    const std::optional<Number> number = numberOf(answer);
    if (!number || std::isnan(number->value()))
        throw answerError(call, Text::tr("is not a truth value"), answer);
    return number->value() != 0.0;
}

QString answerToText(const QVariant &answer, const DeviceCall &call)
{
    if (hasNoValue(answer))
        throw noValueError(call);
    if (isText(answer) || isTruthValue(answer) || numberOf(answer))
        return answer.toString();
    throw answerError(call, Text::tr("is not a text"), answer);
}

QString answerToDigitsText(const QVariant &answer, const DeviceCall &call)
{
    if (isText(answer))
        return answer.toString();
    // Beyond qint64 a number is kept only as a real, which would misquote
    // the device's digits.
    if (isUnsigned64(answer) && !answer.isNull())
        return QString::number(answer.toULongLong());
    const Number number = requireNumber(answer, call, Text::tr("a number"));
    if (number.isInteger)
        return QString::number(number.integer);
    if (!std::isfinite(number.real))
        throw answerError(call, Text::tr("is not a finite number"), answer);
    return QString::number(std::trunc(number.real), 'f', 0);
}

namespace {

// The general readings behind answerToReal and answerToInt32, kept out of
// line so that the short way in front of them stays a few instructions.
Q_NEVER_INLINE double anyAnswerToReal(const QVariant &answer, const DeviceCall &call)
{
    const double value = requireNumber(answer, call, Text::tr("a number")).value();
    if (!std::isfinite(value))
        throw answerError(call, Text::tr("is not a finite number"), answer);
    return value;
}

Q_NEVER_INLINE qint32 anyAnswerToInt32(const QVariant &answer, const DeviceCall &call)
{
    const Number number = requireNumber(answer, call, Text::tr("a whole number"));
    constexpr qint64 lowest = std::numeric_limits<qint32>::min();
    constexpr qint64 highest = std::numeric_limits<qint32>::max();
    const auto outOfRange = [&] {
        return answerError(call, Text::tr("is outside the range %1 to %2").arg(lowest).arg(highest),
                           answer);
    };
    if (number.isInteger) {
        if (number.integer < lowest || number.integer > highest)
            throw outOfRange();
        return qint32(number.integer);
    }
    if (std::isnan(number.real))
        throw answerError(call, Text::tr("is not a whole number"), answer);
    const double rounded = roundHalfToEven(number.real);
    if (rounded < double(lowest) || rounded > double(highest))
        throw outOfRange();
    return qint32(rounded);
}

} // namespace

double answerToReal(const QVariant &answer, const DeviceCall &call)
{
    if (const std::optional<double> value = plainValue<double>(answer); value && std::isfinite(*value))
        return *value;
    return anyAnswerToReal(answer, call);
}

qint32 answerToInt32(const QVariant &answer, const DeviceCall &call)
{
    if (const std::optional<int> value = plainValue<int>(answer))
        return *value;
    return anyAnswerToInt32(answer, call);
}

qint64 answerToCount(const QVariant &answer, const DeviceCall &call)
{
    const Number number = requireNumber(answer, call, Text::tr("a count"));
    if (number.isInteger) {
        if (number.integer < 0)
            throw answerError(call, Text::tr("is not a count of 0 or more"), answer);
        return number.integer;
    }
    // 2^63, the first real beyond qint64.
    constexpr double beyondCounts = 9223372036854775808.0;
    if (!(number.real >= 0.0 && number.real < beyondCounts && number.real == std::trunc(number.real)))
        throw answerError(call, Text::tr("is not a count of 0 or more"), answer);
    return qint64(number.real);
}

} // namespace orvandel::download
