/*
 * Checks the readers that turn a device's QVariant answer into a truth value, a text, a text of
 * digits, a real number, a 32-bit integer or a count. Each test hands a table of cases and one
 * reader to checkCases, which calls the reader with the same DeviceCall for every row and compares
 * either the value or the complete error message. The fixture puts a US English default locale in
 * place first, because number texts are read by the default locale; one test lays a German one
 * over it.
 */
#include "mockdevice.h"
#include "tests/support/scopeddefaultlocale.h"

#include "platform/deviceaccesserror.h"
#include "download/variantconversion.h"

#include <QDate>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace orvandel::download {
namespace {

using platform::DeviceAccessError;

using testsupport::ScopedDefaultLocale;

// The call's index counts from 0 and the sample number in the message from 1, so getAt(5) is
// reported as sample 6.
const DeviceCall kCall{QLatin1String("getAt"), 5};
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An answer and what a reader makes of it: a value, or what the error text
// says of the answer: "Reading sample 6 failed: the answer <error> (getAt(5))".
template<typename T>
struct Case
{
    // The literal's C++ type decides what the variant holds: 10 is an int, 2147483647u an unsigned
    // int, 1.5f a float. Changing a literal's type in a row therefore changes what the row tests.
    QVariant answer;
    std::optional<T> value;
    QString error = {};
};

// T has to be named at the call, since it cannot be deduced from nested braces; the reader's type
// is deduced from the function passed.
template<typename T, typename Reader>
void checkCases(std::initializer_list<Case<T>> cases, Reader read)
{
    for (const Case<T> &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.answer));
        if (c.value) {
            EXPECT_EQ(read(c.answer, kCall), *c.value);
            continue;
        }
        // A value returned here means an answer was accepted that had to be refused, so it is
        // printed with the failure.
        try {
            const T value = read(c.answer, kCall);
            ADD_FAILURE() << "accepted as " << ::testing::PrintToString(value);
        } catch (const DeviceAccessError &error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("Reading sample 6 failed: the answer %1 (getAt(5))").arg(c.error));
        }
    }
}

// Google Test builds a new fixture object for each test, so the locale is set anew before each
// test body runs.
class AnswerConversion : public ::testing::Test
{
    ScopedDefaultLocale m_locale{QLocale(QLocale::English, QLocale::UnitedStates)};
};

// A missing answer counts as false here, while the other readers refuse it. Numbers are true
// unless zero, and must not pass through a narrower type on the way: 0.5 cut to an integer would
// be 0, and the single set bit of 1 << 63 would be lost in 32 bits. Texts may be true or false in
// any case, with spaces around them, or a number; an empty text is refused rather than taken as
// false.
TEST_F(AnswerConversion, TruthValue)
{
    checkCases<bool>(
            {
                    {QVariant(), false},
                    {QVariant::fromValue(nullptr), false},
                    {true, true},
                    {false, false},
                    {1, true},
                    {-1, true},
                    {0, false},
                    {qulonglong(1) << 63, true},
                    {0.0, false},
                    {0.5, true},
                    {QStringLiteral("true"), true},
                    {QStringLiteral("FALSE"), false},
                    {QStringLiteral(" True "), true},
                    {QStringLiteral("1"), true},
                    {QStringLiteral("0"), false},
                    {QStringLiteral("2.5"), true},
                    {QStringLiteral("maybe"), std::nullopt, QStringLiteral("is not a truth value: \"maybe\".")},
                    {QStringLiteral("yes"), std::nullopt, QStringLiteral("is not a truth value: \"yes\".")},
                    {QString(), std::nullopt, QStringLiteral("is not a truth value: \"\".")},
                    {kNaN, std::nullopt, QStringLiteral("is not a truth value: nan.")},
                    {QDate(2024, 3, 5), std::nullopt,
                     QStringLiteral("is not a truth value: a value of type QDate.")},
            },
            answerToTruthValue);
}

// A null QString is still a text and comes back empty; only a variant without a value is refused.
// Numbers are written out as digits, other types are refused by name.
TEST_F(AnswerConversion, Text)
{
    checkCases<QString>(
            {
                    {QStringLiteral("5F0000001A2B3C21"), QStringLiteral("5F0000001A2B3C21")},
                    {QString(), QString()},
                    {4711, QStringLiteral("4711")},
                    {QVariant(), std::nullopt, QStringLiteral("holds no value.")},
                    {QVariant::fromValue(nullptr), std::nullopt, QStringLiteral("holds no value.")},
                    {QDate(2024, 3, 5), std::nullopt, QStringLiteral("is not a text: a value of type QDate.")},
            },
            answerToText);
}

// Fractions are dropped toward zero, so -1500.5 gives -1500. Large integers must keep every digit:
// 9223372036854775809 read through a double would end in 808, and through a signed 64-bit integer
// it would turn negative. 1e20 fits no 64-bit integer, yet is written out in full without an
// exponent.
TEST_F(AnswerConversion, DigitsText)
{
    checkCases<QString>(
            {
                    {QStringLiteral("1709640000123"), QStringLiteral("1709640000123")},
                    {QStringLiteral("5x000"), QStringLiteral("5x000")}, // judged by whoever reads it
                    {qint64(1709640000123), QStringLiteral("1709640000123")},
                    {qulonglong(18446744073709551615u), QStringLiteral("18446744073709551615")},
                    {qulonglong(9223372036854775809u), QStringLiteral("9223372036854775809")},
                    {1.7e12, QStringLiteral("1700000000000")},
                    {1709640000123.9, QStringLiteral("1709640000123")},
                    {-1500.5, QStringLiteral("-1500")},
                    {1e20, QStringLiteral("100000000000000000000")},
                    {kNaN, std::nullopt, QStringLiteral("is not a finite number: nan.")},
                    {kInfinity, std::nullopt, QStringLiteral("is not a finite number: inf.")},
                    {true, std::nullopt, QStringLiteral("is not a number: true.")},
                    {QVariant(), std::nullopt, QStringLiteral("holds no value.")},
            },
            answerToDigitsText);
}

// Texts are read by the US locale set in the fixture, with spaces around them allowed but digit
// grouping refused. "inf" does parse as a number and so gets the message about finite numbers,
// unlike "soon". A bool is refused although QVariant itself would convert it to 0 or 1. The null
// double at the end would read as 0 if only its type were looked at.
TEST_F(AnswerConversion, Real)
{
    checkCases<double>(
            {
                    {1.5, 1.5},
                    {90000, 90000.0},
                    {1.5f, 1.5},
                    {QStringLiteral("1999.9"), 1999.9},
                    {QStringLiteral("-1500"), -1500.0},
                    {QStringLiteral(" 2.5 "), 2.5},
                    {QStringLiteral("1,234.5"), std::nullopt, QStringLiteral("is not a number: \"1,234.5\".")},
                    {QStringLiteral("soon"), std::nullopt, QStringLiteral("is not a number: \"soon\".")},
                    {QStringLiteral("inf"), std::nullopt, QStringLiteral("is not a finite number: \"inf\".")},
                    {kNaN, std::nullopt, QStringLiteral("is not a finite number: nan.")},
                    {-kInfinity, std::nullopt, QStringLiteral("is not a finite number: -inf.")},
                    {false, std::nullopt, QStringLiteral("is not a number: false.")},
                    {QVariant(), std::nullopt, QStringLiteral("holds no value.")},
                    // Typed as a number, yet null.
                    {QVariant(QMetaType::fromType<double>()), std::nullopt, QStringLiteral("holds no value.")},
            },
            answerToReal);
}

// Only texts depend on the locale: the double 2.5 is accepted in the same table that refuses the
// text "2.5". "1.234,5" is correct German for 1234.5 but is refused for its grouping, as "1,234.5"
// is under the US locale.
TEST_F(AnswerConversion, RealTextFollowsTheDefaultLocale)
{
    // This needs a name: an unnamed temporary would be gone before checkCases runs.
    const ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    checkCases<double>(
            {
                    {QStringLiteral("1,5"), 1.5},
                    {QStringLiteral("-3"), -3.0},
                    // A point groups digits here; read as grouping it would give 25.
                    {QStringLiteral("2.5"), std::nullopt, QStringLiteral("is not a number: \"2.5\".")},
                    {QStringLiteral("1.234,5"), std::nullopt, QStringLiteral("is not a number: \"1.234,5\".")},
                    {2.5, 2.5},
            },
            answerToReal);
}

TEST_F(AnswerConversion, Int32RoundsHalvesToEven)
{
    // The message shows the answer as it came, not as rounded, with texts in quotes and numbers
    // bare.
    const QString outside = QStringLiteral("is outside the range -2147483648 to 2147483647: ");
    checkCases<qint32>(
            {
                    {10, 10},
                    {qint64(-2147483648LL), std::numeric_limits<qint32>::min()},
                    {2147483647u, std::numeric_limits<qint32>::max()},
                    {QStringLiteral("10"), 10},
                    {10.4, 10},
                    {10.6, 11},
                    {10.5, 10},
                    {11.5, 12},
                    {-10.5, -10},
                    {-11.5, -12},
                    {0.5, 0},
                    {-0.5, 0},
                    {QStringLiteral("2.5"), 2},
                    {QStringLiteral("3.5"), 4},
                    {2147483647.4, std::numeric_limits<qint32>::max()},
                    {qint64(2147483648LL), std::nullopt, outside + QStringLiteral("2147483648.")},
                    {qint64(-2147483649LL), std::nullopt, outside + QStringLiteral("-2147483649.")},
                    {2147483647.5, std::nullopt, outside + QStringLiteral("2147483647.5.")},
                    {QStringLiteral("3000000000"), std::nullopt, outside + QStringLiteral("\"3000000000\".")},
                    {kInfinity, std::nullopt, outside + QStringLiteral("inf.")},
                    {kNaN, std::nullopt, QStringLiteral("is not a whole number: nan.")},
                    {QStringLiteral("abc"), std::nullopt, QStringLiteral("is not a whole number: \"abc\".")},
                    {true, std::nullopt, QStringLiteral("is not a whole number: true.")},
                    {QVariant(), std::nullopt, QStringLiteral("holds no value.")},
                    // Typed as a number, yet null.
                    {QVariant(QMetaType::fromType<int>()), std::nullopt, QStringLiteral("holds no value.")},
            },
            answerToInt32);
}

// Unlike the 32-bit reader this one does not round: 3.0 is a count, 2.5 is refused. Counts may
// pass 32 bits, as 1 << 40 does, but 1e19 is above the largest qint64, about 9.22e18, and must be
// refused before any cast.
TEST_F(AnswerConversion, Count)
{
    // Used for every number that is no count, infinity and NaN included; a text that is no number
    // at all gets the shorter wording.
    const QString notCount = QStringLiteral("is not a count of 0 or more: ");
    checkCases<qint64>(
            {
                    {0, 0},
                    {3, 3},
                    {QStringLiteral("3"), 3},
                    {3.0, 3},
                    {qint64(1) << 40, qint64(1) << 40},
                    {-1, std::nullopt, notCount + QStringLiteral("-1.")},
                    {2.5, std::nullopt, notCount + QStringLiteral("2.5.")},
                    {QStringLiteral("-2"), std::nullopt, notCount + QStringLiteral("\"-2\".")},
                    {1e19, std::nullopt, notCount + QStringLiteral("1e+19.")},
                    {kInfinity, std::nullopt, notCount + QStringLiteral("inf.")},
                    {kNaN, std::nullopt, notCount + QStringLiteral("nan.")},
                    {QStringLiteral("many"), std::nullopt, QStringLiteral("is not a count: \"many\".")},
                    {QVariant(), std::nullopt, QStringLiteral("holds no value.")},
            },
            answerToCount);
}

} // namespace
} // namespace orvandel::download
