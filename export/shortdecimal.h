#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace orvandel::exporting {

// A double as the fewest decimal digits that read back as it: the value is
// `digits` / 10^`scale`, negative when `negative`. Found by arithmetic on
// the double alone, for the values loggers give (a few digits either side
// of the point), many times faster than a general shortest-text routine.
struct ShortDecimal final
{
    quint64 digits = 0;
    int scale = 0;
    bool negative = false;

    // Found when such a text has at most 15 significant digits and the value
    // is neither zero nor 1e15 or more in magnitude (nor NaN or infinite):
    // then those are the very digits of any correct shortest text, and the
    // same Qt gives when it rounds to 15 digits. Otherwise false, and the
    // caller writes the value the general way.
    static bool find(double value, ShortDecimal &found);

    // Whether the fixed form is no longer than the form d.ddde±XX: the C++
    // library's shortest text takes the shorter, the fixed one on a tie.
    bool fixedIsShortest() const;

    // The fixed form into `out`, with the given minus sign and decimal point:
    // "-0.0625", "21.5", "1200". Writes at most 24 bytes beyond the two signs.
    char *writeFixed(char *out, QByteArrayView minusSign, QByteArrayView decimalPoint) const;
};

} // namespace orvandel::exporting
