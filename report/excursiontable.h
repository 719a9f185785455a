#pragma once

#include "log/temperatureunit.h"
#include "stats/excursionlist.h"

#include <QCoreApplication>
#include <QFont>
#include <QLocale>
#include <QPainter>
#include <QRectF>
#include <QStringList>

#include <vector>

namespace orvandel::report {

// The report's list of excursions: the longest twenty in order of time, each
// with its side, start, end, duration, peak and whether it met the alarm
// delay, and how many shorter ones are left out; of the warning limits, the
// same with whether each met the warning delay. Times are placed: where the
// clocks went back and a time happened twice, its UTC offset follows it.
class ExcursionTable final
{
    Q_DECLARE_TR_FUNCTIONS(ExcursionTable)

public:
    static constexpr qsizetype kListed = 20;

    ExcursionTable(const stats::LogStatistics &statistics, const QLocale &locale,
                   log::TemperatureUnit unit = log::TemperatureUnit::Celsius,
                   stats::LimitPair pair = stats::LimitPair::Alarm);

    bool isEmpty() const { return m_rows.empty(); }

    // Draws the heading, what the list holds, and the table from the top of
    // `area`, in `body` or smaller where the page is too narrow for its
    // widest texts.
    void draw(QPainter &painter, const QRectF &area, const QFont &heading, const QFont &body) const;

private:
    QStringList headers() const;
    QString summary() const;
    bool isWarning() const { return m_pair == stats::LimitPair::Warning; }

    std::vector<QStringList> m_rows;
    qsizetype m_total = 0;
    stats::LimitPair m_pair;
};

} // namespace orvandel::report
