#include "reportwriter.h"

#include "report/excursiontable.h"
#include "report/reportchart.h"
#include "report/xmpmetadata.h"
#include "stats/dailysummary.h"
#include "stats/statisticstexts.h"

#include "export/tabletexts.h"
#include "log/displaytexts.h"
#include "log/fullyeardates.h"
#include "log/placedtimes.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace orvandel::report {

namespace {

constexpr int kResolution = 600;
// As the table colours a temperature above or below a limit.
const QColor kAboveColour(190, 20, 20);
const QColor kBelowColour(20, 60, 200);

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
        // The appendix's, smaller, so that its columns fit side by side.
        m_small = m_body;
        m_small.setPointSizeF(8);
        m_smallBold = m_small;
        m_smallBold.setBold(true);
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
        if (m_measuring)
            return;
        m_painter.setFont(font);
        const double height = lineOf(font);
        const QRectF box(m_area.left() + x, m_y, width < 0 ? m_area.width() - x : width, height);
        // Every width is measured, but a text is never cut for a rounding.
        m_painter.drawText(box, int(align | Qt::AlignVCenter) | Qt::TextDontClip, text);
        m_painter.setFont(m_body);
    }
    void textLine(const QString &line, const QFont &font)
    {
        text(line, font);
        m_y += lineOf(font);
    }
    // A text that may need more than one line, wrapped at words, `indent`
    // from the left.
    void paragraph(const QString &text, const QFont &font, double indent = 0)
    {
        m_painter.setFont(font);
        const QRectF box(m_area.left() + indent, m_y, m_area.width() - indent, m_area.height());
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        const QRectF used = m_painter.boundingRect(box, flags, text);
        if (!m_measuring)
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

    // While measuring, nothing is drawn and every place moves on as drawn.
    void setMeasuring(bool measuring) { m_measuring = measuring; }
    bool isMeasuring() const { return m_measuring; }
    // Whether what was laid out reaches into the footer's line. The area
    // keeps a line free above it, which a last line of text may take.
    bool overflows() const { return m_y > m_footer.top(); }

    double width(const QString &text, const QFont &font) const
    {
        return QFontMetricsF(font, m_painter.device()).horizontalAdvance(text);
    }

    const QFont &body() const { return m_body; }
    const QFont &heading() const { return m_heading; }
    const QFont &large() const { return m_large; }
    const QFont &small() const { return m_small; }
    const QFont &smallBold() const { return m_smallBold; }

private:
    QPainter &m_painter;
    QFont m_body;
    QFont m_heading;
    QFont m_large;
    QFont m_small;
    QFont m_smallBold;
    double m_line = 0;
    QRectF m_area;
    QRectF m_footer;
    double m_y = 0;
    bool m_measuring = false;
};

// Qt stamps the PDF's information dictionary with the second its painter
// begins, and the XMP metadata, given before that, must name the same second:
// taken early enough in a second, this one is it.
QDateTime secondThePainterBegins()
{
    QDateTime now = QDateTime::currentDateTime();
    const int msec = now.time().msec();
    if (msec > 950) {
        QThread::msleep(static_cast<unsigned long>(1000 - msec));
        now = QDateTime::currentDateTime();
    }
    return now.addMSecs(-now.time().msec());
}

// The appendix's columns of every sample, measured in the page's font on the
// PDF itself, so that the widest text of the locale fits: a time, its
// temperature and, with limits, the mark of one beyond them. As many such
// columns side by side as the page is wide.
struct AppendixLayout final
{
    double time = 0;
    double celsius = 0;
    double mark = 0;
    double gap = 0;
    // From one column's left edge to the next one's.
    double stride = 0;
    int columns = 1;
};

// Samples measured between two looks for a cancel request, as the other
// writers look between pieces of rows.
constexpr qsizetype kSamplesBetweenChecks = 4096;

// None when a cancel request came while the samples were measured: a long
// log takes seconds to measure before the first page can be laid out.
std::optional<AppendixLayout> appendixLayout(const PageLayout &page, const log::TemperatureLog &log,
                                             const stats::Limits &limits, const QLocale &locale,
                                             log::TemperatureUnit unit, const QStringList &headers, const QStringList &marks,
                                             const exporting::WriteControl *control)
{
    const QFont &font = page.small();
    const QFont &bold = page.smallBold();
    AppendixLayout layout;
    layout.gap = page.width(QStringLiteral("00"), font);

    // The longest temperature text of the log, found by its count of
    // characters, all digits being as wide as each other; and whether any
    // of its times needs room for an offset.
    exporting::TableTexts texts(log, locale, unit);
    log::PlacedTimes placed(locale);
    qsizetype longest = 0;
    qsizetype longestAt = 0;
    bool anyRepeated = false;
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (control && (i + 1) % kSamplesBetweenChecks == 0 && control->isCancelRequested())
            return std::nullopt;
        const qsizetype characters = texts.celsius(i).characters;
        if (characters > longest) {
            longest = characters;
            longestAt = i;
        }
        anyRepeated = anyRepeated || placed.isRepeated(log.secsSinceEpochAt(i));
    }

    // Every month's name and both halves of the day, with two-digit days and
    // hours, and the first and the last sample for years of other lengths.
    const QString offset = anyRepeated ? u' ' + log::utcOffsetText(-12 * 3600) : QString();
    QStringList times;
    for (int month = 1; month <= 12; ++month) {
        for (const QTime &time : {QTime(11, 58, 58), QTime(23, 58, 58)})
            times << log::fullYearDateText(QDate(2000, month, 28), locale) + u' '
                            + log::timeOfDayText(time, locale) + offset;
    }
    times << placed.text(log.firstSampleSecsSinceEpoch()) + offset
          << placed.text(log.secsSinceEpochAt(log.size() - 1)) + offset;
    layout.time = page.width(headers[0], bold);
    for (const QString &text : times)
        layout.time = std::max(layout.time, page.width(text, font));

    layout.celsius = std::max(page.width(headers[1], bold),
                              page.width(log::temperatureText(log.celsiusAt(longestAt), locale, unit), font));
    if (limits.any()) {
        layout.mark = page.width(headers[2], bold);
        for (const QString &mark : marks)
            layout.mark = std::max(layout.mark, page.width(mark, font));
    }

    const double column = layout.time + layout.gap + layout.celsius + (limits.any() ? layout.gap + layout.mark : 0);
    const double between = layout.gap;
    layout.columns = std::max(1, int((page.area().width() + between) / (column + between)));
    layout.stride = page.area().width() / layout.columns;
    return layout;
}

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

QString ReportWriter::loggerText() const
{
    return stats::StatisticsTexts::loggerText(m_statistics.log().deviceAddress(), m_settings.loggerName,
                                              m_settings.loggerLocation);
}

QString ReportWriter::subject() const
{
    const log::TemperatureLog &log = m_statistics.log();
    const QString device = log.deviceAddress().isEmpty() ? tr("not known") : loggerText();
    if (log.isEmpty())
        return tr("Logger %1, no samples").arg(device);
    log::PlacedTimes times(m_settings.locale);
    return tr("Logger %1, %2 samples from %3 to %4")
            .arg(device, m_settings.locale.toString(log.size()),
                 times.text(log.firstSampleSecsSinceEpoch()),
                 times.text(log.secsSinceEpochAt(log.size() - 1)));
}

QString ReportWriter::write(const QString &path, exporting::WriteControl *control) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return tr("Cannot write %1: %2").arg(path, file.errorString());

    const log::TemperatureLog &log = m_statistics.log();
    const stats::Limits &limits = m_statistics.limits();
    const QLocale &locale = m_settings.locale;
    const log::TemperatureUnit unit = m_settings.unit;
    const stats::StatisticsTexts texts(log, locale, unit);
    const stats::SpanStatistics whole = m_statistics.whole();
    const std::vector<stats::DaySummary> days = stats::dailySummary(m_statistics);

    // An archival PDF: its fonts embedded and what it is said in its metadata.
    QPdfWriter pdf(&file);
    pdf.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    pdf.setResolution(kResolution);
    pdf.setPageSize(QPageSize(pageSizeFor(locale)));
    pdf.setPageMargins(QMarginsF(18, 15, 18, 12), QPageLayout::Millimeter);
    const QString program = (m_settings.programName + u' ' + m_settings.programVersion).trimmed();
    const QString title = tr("Temperature report");
    pdf.setCreator(program);
    pdf.setTitle(title);
    pdf.setDocumentXmpMetadata(XmpMetadata{title, program, subject(), program,
                                           QStringLiteral("Qt ") + QString::fromLatin1(qVersion()),
                                           secondThePainterBegins()}
                                       .toXml());
    QPainter painter;
    if (!painter.begin(&pdf))
        return tr("Cannot write %1: the report could not be drawn.").arg(path);
    PageLayout page(painter, QRectF(pdf.pageLayout().paintRectPixels(kResolution)
                                            .translated(-pdf.pageLayout()
                                                                 .paintRectPixels(kResolution)
                                                                 .topLeft())));

    const auto stopForCancel = [&] {
        control->stopForCancel();
        painter.end();
        file.cancelWriting();
        return QString();
    };

    // Every page's place is known before the first is drawn, so each can say
    // how many there are.
    const double chartHeight = page.area().height() * 0.4;
    const qsizetype firstDayRows = qsizetype((page.area().height() - chartHeight) / page.line()) - 5;
    const qsizetype dayRows = qsizetype(page.area().height() / page.line()) - 3;
    const qsizetype dailyPages = log.isEmpty() ? 0
            : 1 + (qsizetype(days.size()) > firstDayRows
                           ? (qsizetype(days.size()) - firstDayRows + dayRows - 1) / dayRows
                           : 0);
    const QStringList appendixHeaders = {log::timeColumnTitle(), log::unitSymbol(unit), tr("Limit")};
    const QStringList marks = {tr("above"), tr("below")};
    const bool withAppendix = m_settings.withSamples && !log.isEmpty();
    const std::optional<AppendixLayout> measured =
            withAppendix ? appendixLayout(page, log, limits, locale, unit, appendixHeaders, marks, control)
                         : AppendixLayout();
    if (!measured)
        return stopForCancel();
    const AppendixLayout &appendix = *measured;
    // Under the appendix's heading, a line of column headings.
    const double appendixLine = page.lineOf(page.small());
    const qsizetype appendixRows = std::max<qsizetype>(
            1, qsizetype((page.area().height() - page.lineOf(page.heading())) / appendixLine) - 1);
    const qsizetype samplesPerPage = appendix.columns * appendixRows;
    const qsizetype appendixPages = withAppendix ? (log.size() + samplesPerPage - 1) / samplesPerPage : 0;
    // The first page's blocks, top to bottom: the verdict, the recording, the
    // signatures (each one a block), the limits, the statistics. A block that
    // would run past the page's area starts the next page, so however long
    // the verdict and however many the signatures, nothing runs into the
    // footer or off the page, and the Signatures block starts on the first.
    const auto gap = [&] {
        if (page.y() > page.area().top())
            page.skip(0.5);
    };
    std::vector<std::function<void()>> blocks;
    blocks.emplace_back([&] {
        page.textLine(tr("Temperature report"), page.large());
        // Named, the logger heads the report as the people who use it say it.
        if (!m_settings.loggerName.isEmpty() || !m_settings.loggerLocation.isEmpty())
            page.textLine(loggerText(), page.heading());
        page.textLine(tr("Made by %1 %2 on %3")
                              .arg(m_settings.programName, m_settings.programVersion,
                                   log::placedDateTimeText(m_settings.madeAt.toSecsSinceEpoch(), locale)),
                      page.body());
        page.paragraph(tr("Times are local times in %1; where the clocks went back and a time "
                          "happened twice, its offset from UTC follows it.")
                               .arg(log::systemTimeZoneName()),
                       page.body());
        page.skip(0.5);
        // A verdict of a few words stands in large type; the sentences of an
        // alarm or of excursions in the headings' size.
        const QStringList verdict = texts.verdict(whole, m_statistics.warningWhole(), limits);
        const bool brief = verdict.size() == 1 && verdict.constFirst().size() <= 40;
        for (const QString &line : verdict)
            page.paragraph(line, brief ? page.large() : page.heading());
    });
    blocks.emplace_back([&] {
        gap();
        page.textLine(tr("Recording"), page.heading());
        page.rows(texts.recordingRows(m_settings.loggerName, m_settings.loggerLocation));
    });
    // A signature and what its assessment decided, set in beneath it.
    const auto signature = [&](const SignedRecord::Line &line) {
        page.paragraph(line.signature, page.body());
        if (!line.assessment.isEmpty())
            page.paragraph(line.assessment, page.body(), 2 * page.line());
    };
    if (const std::optional<SignedRecord> &record = m_signedRecord) {
        blocks.emplace_back([&] {
            gap();
            page.textLine(tr("Signatures"), page.heading());
            page.paragraph(tr("Archived download %1, digest %2, downloaded at %3 by %4 on %5")
                                   .arg(locale.toString(record->entryId),
                                        QString::fromLatin1(record->digest.toHex().left(16)),
                                        record->workstation, record->user,
                                        log::placedDateTimeText(record->downloadedMsecsSinceEpoch / 1000,
                                                                locale)),
                           page.body());
            if (record->signatures.empty())
                page.paragraph(tr("Not signed"), page.body());
            else
                signature(record->signatures.front());
        });
        for (size_t i = 1; i < record->signatures.size(); ++i)
            blocks.emplace_back([&, i] { signature(record->signatures[i]); });
    }
    blocks.emplace_back([&] {
        gap();
        page.textLine(tr("Limits"), page.heading());
        page.rows(texts.limitsRows(limits));
        page.paragraph(stats::StatisticsTexts::judgementRules(), page.body());
    });
    if (!log.isEmpty()) {
        blocks.emplace_back([&] {
            gap();
            page.textLine(tr("Statistics"), page.heading());
            page.rows(texts.statisticsRows(whole));
            page.rows(texts.highestMktRows(m_statistics.highestMkt()));
        });
    }
    // Each block measured where it would go, then drawn there or at the top
    // of the next page; false when `nextPage` says to stop.
    const auto layOut = [&](const std::function<bool()> &nextPage) {
        const bool measuring = page.isMeasuring();
        page.moveTo(page.area().top());
        for (const std::function<void()> &block : blocks) {
            const double start = page.y();
            page.setMeasuring(true);
            block();
            const bool tooLong = page.overflows();
            page.setMeasuring(measuring);
            page.moveTo(start);
            if (tooLong && start > page.area().top() && !nextPage())
                return false;
            block();
        }
        return true;
    };
    qsizetype firstPages = 1;
    page.setMeasuring(true);
    layOut([&] {
        ++firstPages;
        page.moveTo(page.area().top());
        return true;
    });
    page.setMeasuring(false);
    // The excursions on a page of their own after the verdict's, which is
    // full; the warning limits' on the next, when there are any.
    const ExcursionTable excursions(m_statistics, locale, unit);
    const qsizetype excursionPages = excursions.isEmpty() ? 0 : 1;
    const ExcursionTable warningExcursions(m_statistics, locale, unit, stats::LimitPair::Warning);
    const qsizetype warningPages = warningExcursions.isEmpty() ? 0 : 1;
    const qsizetype pages = firstPages + excursionPages + warningPages + dailyPages + appendixPages;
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

    if (!layOut(finishPage) || !finishPage())
        return stopForCancel();

    if (excursionPages > 0) {
        excursions.draw(painter, page.area(), page.heading(), page.body());
        if (!finishPage())
            return stopForCancel();
    }
    if (warningPages > 0) {
        warningExcursions.draw(painter, page.area(), page.heading(), page.body());
        if (!finishPage())
            return stopForCancel();
    }

    if (dailyPages > 0) {
        page.textLine(tr("The whole log"), page.heading());
        drawReportChart(painter, QRectF(page.area().left(), page.y(), page.area().width(),
                                        chartHeight - 2 * page.line()),
                        chart::MinMaxPyramid(log), limits, locale, unit);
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
    log::PlacedTimes times(locale);
    const double celsiusLeft = appendix.time + appendix.gap;
    const double markLeft = celsiusLeft + appendix.celsius + appendix.gap;
    for (qsizetype p = 0; p < appendixPages; ++p) {
        page.textLine(tr("Every sample"), page.heading());
        const qsizetype first = p * samplesPerPage;
        const qsizetype last = std::min(log.size(), first + samplesPerPage);
        const qsizetype columnsHere = (last - first + appendixRows - 1) / appendixRows;
        for (qsizetype c = 0; c < columnsHere; ++c) {
            const double x = double(c) * appendix.stride;
            page.text(appendixHeaders[0], page.smallBold(), x, appendix.time);
            page.text(appendixHeaders[1], page.smallBold(), x + celsiusLeft, appendix.celsius, Qt::AlignRight);
            if (limits.any())
                page.text(appendixHeaders[2], page.smallBold(), x + markLeft, appendix.mark);
        }
        page.moveTo(page.y() + appendixLine);
        const double top = page.y();
        for (qsizetype i = first; i < last; ++i) {
            const qsizetype k = i - first;
            page.moveTo(top + double(k % appendixRows) * appendixLine);
            const double x = double(k / appendixRows) * appendix.stride;
            page.text(times.text(log.secsSinceEpochAt(i)), page.small(), x, appendix.time);
            // Beyond a limit as the table judges it: in its colour and in words.
            const double celsius = log.celsiusAt(i);
            const bool above = limits.isAbove(celsius);
            const bool below = !above && limits.isBelow(celsius);
            if (above || below)
                painter.setPen(above ? kAboveColour : kBelowColour);
            page.text(log::temperatureText(celsius, locale, unit), page.small(), x + celsiusLeft, appendix.celsius,
                      Qt::AlignRight);
            if (above || below) {
                page.text(above ? marks[0] : marks[1], page.small(), x + markLeft, appendix.mark);
                painter.setPen(Qt::black);
            }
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
