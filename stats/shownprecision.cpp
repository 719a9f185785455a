#include "shownprecision.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <limits>

namespace orvandel::stats {

namespace {

// The digits the table shows: its separator and sign change with the locale,
// its digits do not.
QString shown(double celsius)
{
    return QLocale::c().toString(celsius, 'g', 15);
}

// The last double from `celsius` towards `direction` that still shows as it
// does. Fifteen digits hold at most a few dozen doubles on either side, as a
// unit of the fifteenth digit is at most about 45 units in the last place.
double lastShownAs(double celsius, double direction)
{
    if (!std::isfinite(celsius))
        return celsius;
    const QString text = shown(celsius);
    double last = celsius;
    for (;;) {
        const double next = std::nextafter(last, direction);
        if (next == last || shown(next) != text)
            return last;
        last = next;
    }
}

} // namespace

bool showsAs(double a, double b)
{
    return a == b || shown(a) == shown(b);
}

double highestShownAs(double celsius)
{
    return lastShownAs(celsius, std::numeric_limits<double>::infinity());
}

double lowestShownAs(double celsius)
{
    return lastShownAs(celsius, -std::numeric_limits<double>::infinity());
}

} // namespace orvandel::stats
