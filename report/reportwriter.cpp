#include "reportwriter.h"

#include "report/reportchart.h"
#include "stats/dailysummary.h"
#include "stats/statisticstexts.h"

#include "log/displaytexts.h"
#include "log/fullyeardates.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace orvandel::report {

namespace {

constexpr int kResolution = 600;
constexpr int kAppendixColumns = 3;

// Where the next line goes on a page, and the fonts the report is set in.
class PageLayout final
{
public:
    PageLayout(QPainter &painter, const QRectF &paintArea) : m_painter(painter)
    {
        m_body.setPointSizeF(10);
        m_heading = m_body;
        m_heading.setPointSizeF(13);
        m_heading.setBold(true);
        m_large = m_body;
        m_large.setPointSizeF(20);
        m_large.setBold(true);
        m_painter.setFont(m_body);
        m_line = lineOf(m_body);
        // The last line is the page's number.
        m_area = paintArea.adjusted(0, 0, 0, -2 * m_line);
        m_footer = QRectF(paintArea.left(), paintArea.bottom() - m_line, paintArea.width(), m_line);
    }

    double line() const { return m_line; }
    double lineOf(const QFont &font) const
    {
        return QFontMetricsF(font, m_painter.device()).lineSpacing() * 1.2;
    }
    const QRectF &area() const { return m_area; }
    const QRectF &footer() const { return m_footer; }
    double y() const { return m_y; }
    void moveTo(double y) { m_y = y; }
    void skip(double lines) { m_y += lines * m_line; }

    void text(const QString &text, const QFont &font, double x = 0, double width = -1,
              Qt::Alignment align = Qt::AlignLeft)
    {
        m_painter.setFont(font);
        const double height = lineOf(font);
        const QRectF box(m_area.left() + x, m_y, width < 0 ? m_area.width() - x : width, height);
        m_painter.drawText(box, int(align | Qt::AlignVCenter), text);
        m_painter.setFont(m_body);
    }
    void textLine(const QString &line, const QFont &font)
    {
        text(line, font);
        m_y += lineOf(font);
    }
    // A text that may need more than one line, wrapped at words.
    void paragraph(const QString &text, const QFont &font)
    {
        m_painter.setFont(font);
        const QRectF box(m_area.left(), m_y, m_area.width(), m_area.height());
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        const QRectF used = m_painter.boundingRect(box, flags, text);
        m_painter.drawText(box, flags, text);
        m_y += used.height() + (lineOf(font) - QFontMetricsF(font, m_painter.device()).lineSpacing());
        m_painter.setFont(m_body);
    }
    void rows(const std::vector<stats::StatisticsTexts::Row> &rows)
    {
        const double labelWidth = m_area.width() * 0.4;
        for (const auto &[label, value] : rows) {
            text(label, m_body, 0, labelWidth);
            text(value, m_body, labelWidth);
            skip(1);
        }
    }

    const QFont &body() const { return m_body; }
    const QFont &heading() const { return m_heading; }
    const QFont &large() const { return m_large; }

private:
    QPainter &m_painter;
    QFont m_body;
    QFont m_heading;
    QFont m_large;
    double m_line = 0;
    QRectF m_area;
    QRectF m_footer;
    double m_y = 0;
};

} // namespace

ReportWriter::ReportWriter(const stats::LogStatistics &statistics, ReportSettings settings)
    : m_statistics(statistics), m_settings(std::move(settings))
{
}

QPageSize::PageSizeId ReportWriter::pageSizeFor(const QLocale &locale)
{
    switch (locale.territory()) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
    case QLocale::Mexico:
    case QLocale::Philippines:
    case QLocale::Chile:
    case QLocale::Colombia:
    case QLocale::Venezuela:
    case QLocale::PuertoRico:
        return QPageSize::Letter;
    default:
        break;
    }
    return QPageSize::A4;
}

QString ReportWriter::write(const QString &path, exporting::WriteControl *control) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return tr("Cannot write %1: %2").arg(path, file.errorString());

    const log::TemperatureLog &log = m_statistics.log();
    const stats::Limits &limits = m_statistics.limits();
    const QLocale &locale = m_settings.locale;
    const stats::StatisticsTexts texts(log, locale);
    const stats::SpanStatistics whole = m_statistics.whole();
    const std::vector<stats::DaySummary> days = stats::dailySummary(m_statistics);

    QPdfWriter pdf(&file);
    pdf.setResolution(kResolution);
    pdf.setPageSize(QPageSize(pageSizeFor(locale)));
    pdf.setPageMargins(QMarginsF(18, 15, 18, 12), QPageLayout::Millimeter);
    pdf.setCreator(m_settings.programName);
    pdf.setTitle(tr("Temperature report"));
    QPainter painter;
    if (!painter.begin(&pdf))
        return tr("Cannot write %1: the report could not be drawn.").arg(path);
    PageLayout page(painter, QRectF(pdf.pageLayout().paintRectPixels(kResolution)
                                            .translated(-pdf.pageLayout()
                                                                 .paintRectPixels(kResolution)
                                                                 .topLeft())));

    // Every page's place is known before the first is drawn, so each can say
    // how many there are.
    const double chartHeight = page.area().height() * 0.4;
    const qsizetype firstDayRows = qsizetype((page.area().height() - chartHeight) / page.line()) - 5;
    const qsizetype dayRows = qsizetype(page.area().height() / page.line()) - 3;
    const qsizetype dailyPages = log.isEmpty() ? 0
            : 1 + (qsizetype(days.size()) > firstDayRows
                           ? (qsizetype(days.size()) - firstDayRows + dayRows - 1) / dayRows
                           : 0);
    const qsizetype samplesPerPage = kAppendixColumns * dayRows;
    const qsizetype appendixPages = m_settings.withSamples && !log.isEmpty()
            ? (log.size() + samplesPerPage - 1) / samplesPerPage
            : 0;
    const qsizetype pages = 1 + dailyPages + appendixPages;
    if (control)
        control->setRowCount(pages);
    qsizetype pageNumber = 1;
    // False when a cancel request came: the caller stops drawing.
    const auto finishPage = [&] {
        painter.setFont(page.body());
        painter.drawText(page.footer(), Qt::AlignHCenter | Qt::AlignVCenter,
                         tr("Page %1 of %2").arg(locale.toString(pageNumber), locale.toString(pages)));
        if (control) {
            control->setRowsWritten(pageNumber);
            if (control->isCancelRequested())
                return false;
        }
        if (pageNumber < pages) {
            pdf.newPage();
            ++pageNumber;
        }
        page.moveTo(page.area().top());
        return true;
    };
    const auto stopForCancel = [&] {
        control->stopForCancel();
        painter.end();
        file.cancelWriting();
        return QString();
    };

    page.moveTo(page.area().top());
    page.textLine(tr("Temperature report"), page.large());
    page.textLine(tr("Made by %1 %2 on %3")
                          .arg(m_settings.programName, m_settings.programVersion,
                               log::fullYearDateTimeText(m_settings.madeAt.toLocalTime(), locale)),
                  page.body());
    page.skip(0.5);
    // A verdict of a few words stands in large type; the sentences of an alarm
    // or of excursions in the headings' size, so the first page holds them.
    const QStringList verdict = texts.verdict(whole, limits);
    const bool brief = verdict.size() == 1 && verdict.constFirst().size() <= 40;
    for (const QString &line : verdict)
        page.paragraph(line, brief ? page.large() : page.heading());
    page.skip(0.5);
    page.textLine(tr("Recording"), page.heading());
    page.rows(texts.recordingRows());
    page.skip(0.5);
    page.textLine(tr("Limits"), page.heading());
    page.rows(texts.limitsRows(limits));
    page.paragraph(stats::StatisticsTexts::judgementRules(), page.body());
    if (!log.isEmpty()) {
        page.skip(0.5);
        page.textLine(tr("Statistics"), page.heading());
        page.rows(texts.statisticsRows(whole));
        page.rows(texts.highestMktRows(m_statistics.highestMkt()));
    }
    if (!finishPage())
        return stopForCancel();

    if (dailyPages > 0) {
        page.textLine(tr("The whole log"), page.heading());
        drawReportChart(painter, QRectF(page.area().left(), page.y(), page.area().width(),
                                        chartHeight - 2 * page.line()),
                        chart::MinMaxPyramid(log), limits, locale);
        page.moveTo(page.area().top() + chartHeight);
        page.textLine(tr("Daily summary"), page.heading());
        const QStringList headers = {tr("Date"), tr("Samples"), tr("Minimum"), tr("Maximum"),
                                     tr("Mean"), tr("Out of range")};
        const int columns = limits.any() ? 6 : 5;
        const double width = page.area().width() / columns;
        const auto header = [&] {
            QFont bold = page.body();
            bold.setBold(true);
            for (int c = 0; c < columns; ++c)
                page.text(headers[c], bold, c * width, width, c ? Qt::AlignRight : Qt::AlignLeft);
            page.skip(1);
        };
        header();
        qsizetype rowsLeft = firstDayRows;
        for (const stats::DaySummary &day : days) {
            if (rowsLeft == 0) {
                if (!finishPage())
                    return stopForCancel();
                header();
                rowsLeft = dayRows;
            }
            const stats::SpanStatistics &s = day.statistics;
            const QString cells[] = {
                    log::fullYearDateText(day.date, locale), locale.toString(s.count),
                    texts.celsius(s.min), texts.celsius(s.max), texts.celsius(s.mean),
                    texts.timeOutOfRange(s)};
            for (int c = 0; c < columns; ++c)
                page.text(cells[c], page.body(), c * width, width, c ? Qt::AlignRight : Qt::AlignLeft);
            page.skip(1);
            --rowsLeft;
        }
        if (!finishPage())
            return stopForCancel();
    }

    // The appendix is drawn a page at a time from the log itself, so what it
    // holds beyond the log is one page's worth.
    const double columnWidth = page.area().width() / kAppendixColumns;
    for (qsizetype p = 0; p < appendixPages; ++p) {
        page.textLine(tr("Every sample"), page.heading());
        const double top = page.y();
        const qsizetype first = p * samplesPerPage;
        const qsizetype last = std::min(log.size(), first + samplesPerPage);
        for (qsizetype i = first; i < last; ++i) {
            const qsizetype k = i - first;
            page.moveTo(top + double(k % dayRows) * page.line());
            const double x = double(k / dayRows) * columnWidth;
            // Room for the longest date and time with the year in full, and
            // for a temperature of ten digits and a sign.
            page.text(log::fullYearDateTimeText(log.localTimeAt(i), locale), page.body(), x,
                      columnWidth * 0.64);
            page.text(log::temperatureText(log.celsiusAt(i), locale), page.body(),
                      x + columnWidth * 0.64, columnWidth * 0.32, Qt::AlignRight);
        }
        if (!finishPage())
            return stopForCancel();
    }
    painter.end();
    if (!file.commit())
        return tr("Cannot write %1: %2").arg(path, file.errorString());
    return QString();
}

} // namespace orvandel::report
