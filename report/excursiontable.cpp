/*
 * Turns a log's excursions into rows of finished text once, at construction, and later paints
 * those rows under a heading and a summary. The constructor selects and formats; drawing only
 * measures and places strings, so it needs neither the statistics nor the log again. The count
 * taken before the selection is cut lets the summary tell how many runs were left out. Row cells
 * and column titles are matched by position alone.
 */
#include "excursiontable.h"

#include "log/placedtimes.h"
#include "stats/statisticstexts.h"

#include <QFontMetricsF>

#include <algorithm>

namespace orvandel::report {

namespace {

// Measured for the device painted on, since the same font has another height in a printer's units
// than in a screen's.
double lineOf(const QFont &font, QPaintDevice *device)
{
    return QFontMetricsF(font, device).lineSpacing() * 1.2;
}

} // namespace

ExcursionTable::ExcursionTable(const stats::LogStatistics &statistics, const QLocale &locale,
                               log::TemperatureUnit unit, stats::LimitPair pair)
    : m_pair(pair)
{
    std::vector<stats::Excursion> list = stats::excursionList(statistics, pair);
    // Must be taken before the erase below, or the summary could never report a remainder.
    m_total = qsizetype(list.size());
    // The longest first, the earlier of two as long; then back in order of time.
    const auto listed = list.begin() + std::min<qsizetype>(kListed, m_total);
    // Only the front of the list is put in order. With 57 runs, the best 20 move to the front and
    // the other 37 stay behind unsorted, to be erased.
    std::partial_sort(list.begin(), listed, list.end(),
                      [](const stats::Excursion &a, const stats::Excursion &b) {
                          return a.samples != b.samples ? a.samples > b.samples : a.first < b.first;
                      });
    list.erase(listed, list.end());
    std::sort(list.begin(), list.end(), [](const stats::Excursion &a, const stats::Excursion &b) {
        return a.first < b.first;
    });

    const log::TemperatureLog &log = statistics.log();
    const stats::StatisticsTexts texts(log, locale, unit);
    const auto time = [&](qsizetype index) {
        return log::placedDateTimeText(log.secsSinceEpochAt(index), locale);
    };
    for (const stats::Excursion &e : list) {
        // The cells must keep the order of headers(), and draw() aligns cells 3 and 4 as figures.
        // A run lasts its sample count times the interval: 3 samples 600 s apart give 1800 s.
        m_rows.push_back({e.side == stats::Side::Above ? tr("Above") : tr("Below"), time(e.first),
                          time(e.end()), texts.duration(e.samples * log.intervalSecs()),
                          texts.temperature(e.peakCelsius),
                          time(e.peakIndex), e.alarm() ? tr("Yes") : tr("No")});
    }
}

QStringList ExcursionTable::headers() const
{
    return {tr("Side"), tr("Start"), tr("End"), tr("Duration"), tr("Peak"), tr("Peak at"),
            isWarning() ? tr("Warning") : tr("Alarm")};
}

QString ExcursionTable::summary() const
{
    if (m_total <= kListed) {
        return isWarning() ? tr("Every run of samples beyond a warning limit, in order of time.")
                           : tr("Every run of samples beyond a limit, in order of time.");
    }
    // With 57 runs this reads 20, 57 and 37. Runs left out may be as long as the shortest one
    // listed, hence "none of them longer".
    return (isWarning() ? tr("The %1 longest of %2 runs of samples beyond a warning limit, in "
                             "order of time; %3 more, none of them longer, are not listed.")
                        : tr("The %1 longest of %2 runs of samples beyond a limit, in order of "
                             "time; %3 more, none of them longer, are not listed."))
            .arg(kListed)
            .arg(m_total)
            .arg(m_total - kListed);
}

void ExcursionTable::draw(QPainter &painter, const QRectF &area, const QFont &heading,
                            const QFont &body) const
{
    QPaintDevice *device = painter.device();
    double y = area.top();
    painter.setFont(heading);
    painter.drawText(QRectF(area.left(), y, area.width(), lineOf(heading, device)),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     isWarning() ? tr("Warning excursions") : tr("Excursions"));
    y += lineOf(heading, device);
    painter.setFont(body);
    const int wrap = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const QRectF summaryBox(area.left(), y, area.width(), area.bottom() - y);
    // Measured in the painter's current font, so the body font has to be set first.
    const QRectF used = painter.boundingRect(summaryBox, wrap, summary());
    painter.drawText(summaryBox, wrap, summary());
    y += used.height() + lineOf(body, device) * 0.5;

    // Each column as wide as its widest text; the font made smaller when
    // they do not fit side by side.
    const QStringList titles = headers();
    QFont font = body;
    QFont bold = body;
    bold.setBold(true);
    std::vector<double> widths;
    double gap = 0;
    // The first pass measures at body size, the second after shrinking. A total of 600 on a width
    // of 500 turns 9 points into 7.5. Measuring again matters because text widths need not shrink
    // in exact proportion; the second result is taken even if still slightly too wide.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QFontMetricsF metrics(font, device);
        const QFontMetricsF boldMetrics(bold, device);
        widths.assign(size_t(titles.size()), 0);
        for (qsizetype c = 0; c < titles.size(); ++c) {
            widths[size_t(c)] = boldMetrics.horizontalAdvance(titles[c]);
            for (const QStringList &row : m_rows)
                widths[size_t(c)] = std::max(widths[size_t(c)], metrics.horizontalAdvance(row[c]));
        }
        gap = metrics.horizontalAdvance(QStringLiteral("00"));
        double total = gap * double(titles.size() - 1);
        for (const double width : widths)
            total += width;
        if (total <= area.width() || attempt == 1)
            break;
        font.setPointSizeF(font.pointSizeF() * area.width() / total);
        bold.setPointSizeF(font.pointSizeF());
    }
    const double line = lineOf(font, device);
    // Moves the shared y down a line per call, so rows must be drawn from top to bottom.
    const auto drawRow = [&](const QStringList &cells, const QFont &cellFont) {
        painter.setFont(cellFont);
        double x = area.left();
        for (qsizetype c = 0; c < cells.size(); ++c) {
            // The duration and the peak are figures, aligned on the right.
            const Qt::Alignment align = c == 3 || c == 4 ? Qt::AlignRight : Qt::AlignLeft;
            painter.drawText(QRectF(x, y, widths[size_t(c)], line),
                             int(align | Qt::AlignVCenter) | Qt::TextDontClip, cells[c]);
            x += widths[size_t(c)] + gap;
        }
        y += line;
    };
    drawRow(titles, bold);
    for (const QStringList &row : m_rows)
        drawRow(row, font);
    painter.setFont(body);
}

} // namespace orvandel::report
