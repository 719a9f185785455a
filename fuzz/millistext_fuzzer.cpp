// Millisecond texts as a device might hand them over: any text at all. A text
// that converts must name the seconds an independent reading of its head
// gives; one that does not must be one that reading refuses, and the error
// must quote it.

#include "platform/deviceaccesserror.h"
#include "log/instantrange.h"
#include "download/millistext.h"

#include <QString>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using orvandel::platform::DeviceAccessError;

[[noreturn]] void fault(const char *what, const QString &text)
{
    std::fprintf(stderr, "%s: \"%s\"\n", what, text.toUtf8().constData());
    std::abort();
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// What the text should give: nullopt when it is no millisecond count; a
// count that does not fit 64 bits is reported as `tooLarge`.
struct Expected
{
    bool isCount = false;
    bool tooLarge = false;
    qint64 seconds = 0;
};

Expected readIndependently(const QString &text)
{
    Expected expected;
    if (text.size() < 4)
        return expected;
    const qsizetype headLength = text.size() - 3;
    for (qsizetype i = headLength; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return expected;
    }
    qsizetype start = 0;
    if (text[0] == u'-' || text[0] == u'+')
        start = 1;
    if (start == headLength)
        return expected;
    std::string head;
    if (text[0] == u'-')
        head += '-';
    for (qsizetype i = start; i < headLength; ++i) {
        if (!isDigit(text[i]))
            return expected;
        head += char(text[i].unicode());
    }
    expected.isCount = true;
    const auto [end, error] = std::from_chars(head.data(), head.data() + head.size(), expected.seconds);
    expected.tooLarge = error == std::errc::result_out_of_range;
    if (error != std::errc() && !expected.tooLarge)
        std::abort(); // digits only: from_chars cannot refuse them otherwise
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const Expected expected = readIndependently(text);
    const bool showable = expected.isCount && !expected.tooLarge
            && orvandel::log::isShowableInstant(expected.seconds);
    try {
        const qint64 seconds = orvandel::download::millisTextToSecsSinceEpoch(text);
        if (!showable)
            fault("converted a text that is no showable millisecond count", text);
        if (seconds != expected.seconds)
            fault("converted to other seconds than its head names", text);
    } catch (const DeviceAccessError &error) {
        if (showable)
            fault("refused a showable millisecond count", text);
        if (!error.message().startsWith(u'"' + text + u'"'))
            fault("the error does not begin with the quoted text", text);
        const bool saysBeyond = error.message().contains(QStringLiteral("beyond the dates"));
        if (saysBeyond != expected.isCount)
            fault("the error calls a count malformed or a malformed text out of range", text);
    }
    return 0;
}
