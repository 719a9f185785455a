#pragma once

namespace orvandel::stats {

// Temperatures compared as the table shows them, to 15 significant digits: a
// device in steps of 0.1 °C gives 29 × 0.1 = 2.9000000000000004, shown as 2.9,
// and that is not beyond a limit of 2.9.

// Whether `a` and `b` show as the same text.
bool showsAs(double a, double b);

// The largest and the smallest double that shows as `celsius` does: a sample
// is above an upper limit when it is greater than the first of its limit, and
// below a lower limit when it is less than the second of its limit. Each
// costs a few dozen texts, so it is worked out once per limit.
double highestShownAs(double celsius);
double lowestShownAs(double celsius);

} // namespace orvandel::stats
