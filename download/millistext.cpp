#include "millistext.h"

#include "platform/deviceaccesserror.h"
#include "log/instantrange.h"

#include <QCoreApplication>
#include <QtNumeric>

namespace orvandel::download {

using log::isShowableInstant;

using platform::DeviceAccessError;

namespace {

// The context translators find this file's texts under.
class Text final
{
    Q_DECLARE_TR_FUNCTIONS(MillisText)
};

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

DeviceAccessError notAMillisCount(const QString &text)
{
    return DeviceAccessError(Text::tr("\"%1\" is not a count of milliseconds.").arg(text));
}

DeviceAccessError beyondTheDates(const QString &text)
{
    return DeviceAccessError(
            Text::tr("\"%1\" is a count of milliseconds beyond the dates that can be shown.")
                    .arg(text));
}

} // namespace

qint64 millisTextToSecsSinceEpoch(const QString &text)
{
    const qsizetype headLength = text.size() - 3;
    if (headLength <= 0)
        throw notAMillisCount(text);

    // The last three characters are only dropped, but a text whose tail is
    // no digits is no millisecond count either.
    for (qsizetype i = headLength; i < text.size(); ++i) {
        if (!isAsciiDigit(text[i]))
            throw notAMillisCount(text);
    }

    qsizetype pos = 0;
    const bool negative = text[0] == u'-';
    if (negative || text[0] == u'+')
        ++pos;
    if (pos == headLength)
        throw notAMillisCount(text);

    // Accumulated towards the sign so that the most negative count still fits.
    qint64 seconds = 0;
    bool overflow = false;
    for (; pos < headLength; ++pos) {
        const QChar c = text[pos];
        if (!isAsciiDigit(c))
            throw notAMillisCount(text);
        const int digit = c.unicode() - u'0';
        overflow = overflow || qMulOverflow(seconds, qint64(10), &seconds)
                || qAddOverflow(seconds, qint64(negative ? -digit : digit), &seconds);
    }
    if (overflow || !isShowableInstant(seconds))
        throw beyondTheDates(text);
    return seconds;
}

} // namespace orvandel::download
