/*
 * Checks the conversion of a text of milliseconds into whole seconds since the epoch against one
 * table of cases. Each row pairs a text with the seconds it must give, or with the wording of its
 * refusal. The loop converts every text once and, for a refusal, compares the whole message of the
 * thrown DeviceAccessError. Two refusals are told apart: a text that is not written as such a
 * count, and a well-formed count whose seconds lie beyond the limits taken from
 * log/instantrange.h.
 */
#include "platform/deviceaccesserror.h"
#include "log/instantrange.h"
#include "download/millistext.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvandel::download {
namespace {

using log::kEarliestSecsSinceEpoch;
using log::kLatestSecsSinceEpoch;
using platform::DeviceAccessError;

struct MillisCase
{
    QString text;
    std::optional<qint64> secs; // nullopt: the text is refused
    // Read only for rows without secs; the default lets accepted rows end after two values.
    QString errorPart = {};
};

// These tails are compared to the last character, full stop included.
const QString kNotACount = QStringLiteral("is not a count of milliseconds.");
const QString kBeyond = QStringLiteral("is a count of milliseconds beyond the dates that can be shown.");

TEST(MillisTextToSecsSinceEpoch, ReadsWholeSecondsAndRefusesAnythingElse)
{
    // The last three digits are the milliseconds, so the limits are tested by appending digits to
    // a number of seconds. Were the latest second 60, "60999" would still give 60 and "61000"
    // would be the first text refused.
    const QString latest = QString::number(kLatestSecsSinceEpoch);
    const QString earliest = QString::number(kEarliestSecsSinceEpoch);
    const MillisCase cases[] = {
            {QStringLiteral("60000"), 60},
            {QStringLiteral("1999"), 1}, // 999 ms dropped, not rounded up
            {QStringLiteral("0000"), 0},
            {QStringLiteral("1709640000123"), 1709640000},
            {QStringLiteral("2147483648000"), 2147483648}, // one second past 32 bits
            {QStringLiteral("4102444800000"), 4102444800}, // 2100-01-01
            {QStringLiteral("+5000"), 5},
            {QStringLiteral("-60000"), -60},
            {QStringLiteral("-1999"), -1}, // toward zero, as the text says
            {QStringLiteral("-0000"), 0},
            {latest + QStringLiteral("999"), kLatestSecsSinceEpoch},
            {earliest + QStringLiteral("999"), kEarliestSecsSinceEpoch},
            {QStringLiteral("000"), std::nullopt, kNotACount},
            {QStringLiteral("12"), std::nullopt, kNotACount},
            {QString(), std::nullopt, kNotACount},
            {QStringLiteral("5x000"), std::nullopt, kNotACount},
            {QStringLiteral("-000"), std::nullopt, kNotACount},
            {QStringLiteral("+000"), std::nullopt, kNotACount},
            {QStringLiteral("--5000"), std::nullopt, kNotACount},
            {QStringLiteral(" 5000"), std::nullopt, kNotACount},
            {QStringLiteral("5000 "), std::nullopt, kNotACount},
            {QStringLiteral("1,000000"), std::nullopt, kNotACount},
            {QStringLiteral("1.5000"), std::nullopt, kNotACount},
            {QStringLiteral("5abc"), std::nullopt, kNotACount},
            {QString::fromUtf16(u"\uFF15000"), std::nullopt, kNotACount}, // a full-width digit
            {QString::fromUtf16(u"\u0665000"), std::nullopt, kNotACount}, // an Arabic-Indic digit
            {QStringLiteral("9223372036854775807000"), std::nullopt, kBeyond}, // fits, beyond dates
            {QStringLiteral("9223372036854775808000"), std::nullopt, kBeyond}, // beyond 64 bits
            {QStringLiteral("-9223372036854775809000"), std::nullopt, kBeyond},
            {QStringLiteral("99999999999999999999999999000"), std::nullopt, kBeyond},
            {QString::number(kLatestSecsSinceEpoch + 1) + QStringLiteral("000"), std::nullopt, kBeyond},
            {QString::number(kEarliestSecsSinceEpoch - 1) + QStringLiteral("000"), std::nullopt, kBeyond},
            // A broken text is refused as such, however long it is.
            {QStringLiteral("99999999999999999999999x000"), std::nullopt, kNotACount},
    };
    for (const MillisCase &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        if (c.secs) {
            EXPECT_EQ(millisTextToSecsSinceEpoch(c.text), *c.secs);
            continue;
        }
        // Returning at all is the failure here. An exception of another type is not caught and
        // leaves the test, so later rows would not run.
        try {
            const qint64 secs = millisTextToSecsSinceEpoch(c.text);
            ADD_FAILURE() << "accepted as " << secs;
        } catch (const DeviceAccessError &error) {
            // The message quotes the text unchanged, spaces included: for "12" it reads "12" in
            // quotes, then the tail.
            EXPECT_EQ(error.message(), u'"' + c.text + QStringLiteral("\" ") + c.errorPart);
        }
    }
}

} // namespace
} // namespace orvandel::download
