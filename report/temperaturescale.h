#pragma once

#include <QLocale>
#include <QString>

#include <vector>

namespace orvandel::report {

// The temperature axis of the report's chart: the span it shows, a little
// wider than the values it must hold, and about five ticks on round values.
// Any finite values give a span of at least half a degree and at least a few
// steps of a double wide, so the ticks are distinct and never more than a
// handful; values that are not finite give no ticks.
class TemperatureScale final
{
public:
    TemperatureScale(double least, double greatest);

    // Where `celsius` lies on the axis: 0 at its foot, 1 at its top. Worked
    // out in halves, so a span as wide as doubles go cannot overflow.
    double fraction(double celsius) const { return (celsius / 2 - m_low / 2) / (m_high / 2 - m_low / 2); }
    double low() const { return m_low; }
    double high() const { return m_high; }
    const std::vector<double> &ticks() const { return m_ticks; }
    // A tick's figure, with as many digits as the steps between them need.
    QString label(double tick, const QLocale &locale) const;

private:
    double m_low = 0;
    double m_high = 1;
    double m_step = 0;
    std::vector<double> m_ticks;
};

} // namespace orvandel::report
