// The loosely typed answers of the device component, as the download reads
// them: any kind of value, and texts read by the rules of en_US or de_DE.
// Each reader either refuses an answer with an error naming it, or gives a
// value that agrees with what the other readers make of the same answer.

#include "platform/deviceaccesserror.h"
#include "download/devicecall.h"
#include "download/variantconversion.h"

#include <QLocale>
#include <QString>
#include <QVariant>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace {

namespace download = orvandel::download;
using orvandel::platform::DeviceAccessError;
using download::DeviceCall;

const QLocale &locale(int which)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    static const QLocale german(QLocale::German, QLocale::Germany);
    return which == 0 ? english : german;
}

[[noreturn]] void fault(const char *what, const QVariant &answer)
{
    std::fprintf(stderr, "%s: %s (%s) in %s\n", what,
                 download::describeAnswer(answer).toUtf8().constData(), answer.typeName(),
                 QLocale().name().toUtf8().constData());
    std::abort();
}

template<typename Number>
Number take(const uint8_t *data, size_t size)
{
    Number number{};
    std::memcpy(&number, data, std::min(size, sizeof number));
    return number;
}

// The answer the bytes describe: the first byte picks the kind, the rest is
// its value.
QVariant answerOf(uint8_t kind, const uint8_t *data, size_t size)
{
    const auto *chars = reinterpret_cast<const char *>(data);
    switch (kind % 14) {
    case 0:
    case 1:
    case 2:
        return QString::fromUtf8(chars, qsizetype(size));
    case 3:
        return take<int>(data, size);
    case 4:
        return take<qlonglong>(data, size);
    case 5:
        return take<qulonglong>(data, size);
    case 6:
        return take<double>(data, size);
    case 7:
        return take<float>(data, size);
    case 8:
        return size > 0 && (data[0] & 1);
    case 9:
        return QVariant::fromValue(nullptr);
    case 10:
        return QVariant();
    case 11:
        return QByteArray(chars, qsizetype(size));
    case 12:
        return QVariant::fromValue(take<short>(data, size));
    default: {
        // A number as the user's locale writes it, without the digit grouping
        // a device never uses, to be read back the same.
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(take<double>(data, size), 'g', 17);
    }
    }
}

template<typename Read>
auto attempt(Read read) -> std::optional<decltype(read())>
{
    try {
        return read();
    } catch (const DeviceAccessError &error) {
        if (error.message().isEmpty())
            std::abort();
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    QLocale::setDefault(locale(data[0] & 1));
    const uint8_t kind = data[1];
    const QVariant answer = answerOf(kind, data + 2, size - 2);
    const DeviceCall call{QLatin1String("getAt"), 7};

    if (download::describeAnswer(answer).isEmpty())
        fault("an answer described by nothing", answer);

    const auto real = attempt([&] { return download::answerToReal(answer, call); });
    const auto int32 = attempt([&] { return download::answerToInt32(answer, call); });
    const auto count = attempt([&] { return download::answerToCount(answer, call); });
    const auto digits = attempt([&] { return download::answerToDigitsText(answer, call); });
    const auto truth = attempt([&] { return download::answerToTruthValue(answer, call); });
    const auto text = attempt([&] { return download::answerToText(answer, call); });

    if (real && !std::isfinite(*real))
        fault("a real that is not finite", answer);
    if (int32) {
        if (!real)
            fault("a whole number from an answer that is no number", answer);
        if (std::abs(double(*int32) - *real) > 0.5)
            fault("a whole number more than a half from the number", answer);
    }
    // 2^31 - 0.5 rounds to 2^31 under halves to even, so stay inside it.
    if (real && std::abs(*real) < 2147483647.0 && !int32)
        fault("a number within 32 bits refused as a whole number", answer);
    if (count) {
        if (!real || *count < 0)
            fault("a count from an answer that is no number of 0 or more", answer);
        if (*count < (qint64(1) << 53) && double(*count) != *real)
            fault("a count other than the number", answer);
    }
    if (real && *real >= 0 && *real < 9007199254740992.0 && *real == std::trunc(*real) && !count)
        fault("a whole number of 0 or more refused as a count", answer);
    if (real && answer.metaType().id() != QMetaType::QString && truth && *truth != (*real != 0))
        fault("a truth value that disagrees with the number", answer);

    if (answer.metaType().id() == QMetaType::QString) {
        const QString given = answer.toString();
        if (!digits || *digits != given)
            fault("a text not handed on as it is", answer);
        if (!text || *text != given)
            fault("a text changed on reading it as text", answer);
        // Device numbers never group digits; under a locale whose group
        // separator is a point, accepting one would turn "2.5" into 25.
        if (real && given.contains(QLocale().groupSeparator()))
            fault("a number text with a group separator accepted", answer);
        if (kind % 14 == 13) {
            const double written = take<double>(data + 2, size - 2);
            if (std::isfinite(written) && (!real || *real != written))
                fault("a number the locale wrote not read back as itself", answer);
        }
    } else if (digits && real) {
        // A number's digits: an optional minus and decimal digits, no exponent.
        const QString d = *digits;
        const qsizetype start = d.startsWith(u'-') ? 1 : 0;
        if (d.size() == start)
            fault("no digits for a number", answer);
        for (qsizetype i = start; i < d.size(); ++i) {
            if (d[i] < u'0' || d[i] > u'9')
                fault("digits of a number that are not digits", answer);
        }
    }
    return 0;
}
