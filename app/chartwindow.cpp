/*
 * Joins a summary line and a plot of one log, and delays the costly part of a new log while the
 * window is hidden. setLog() notes the log and hands it to the plot through takeLog(), at once
 * when visible, otherwise from showEvent(); m_logTaken tells whether the plot has it yet. Changes
 * of view, statistics, limits, unit and locale end in updateSummary(), which asks the plot what is
 * in view and so describes what is drawn. Logs are told apart by address, so figures of one log
 * are not mixed with another's.
 */
#include "chartwindow.h"

#include "app/chartimage.h"
#include "app/plainmessage.h"
#include "app/startfolder.h"
#include "chart/charttexts.h"
#include "stats/logstatistics.h"
#include "stats/statisticstexts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QHideEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <utility>

namespace orvandel::app {

namespace {

// A window of its own to assistive technology, as the main window is: a
// plain top-level widget would otherwise be a nameless filler, never
// announced when it comes to the front. Its name is its title.
QAccessibleInterface *accessibleChartWindow(const QString &className, QObject *object)
{
    // Qt asks the factory about objects of other classes too; null passes those on to its other
    // factories.
    if (className == QLatin1String(ChartWindow::staticMetaObject.className())
        && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

QString ChartWindow::title()
{
    return tr("Orvandel – Chart");
}

// m_twips is declared before m_placement and so is ready when the placement takes it.
ChartWindow::ChartWindow(QSettings &settings, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_settings(settings),
      m_twips(TwipsScale::forFont(font())),
      m_placement(*this, settings, WindowPlacement::Window::Chart, m_twips)
{
    // A static initializer runs once per process, so a second chart window does not install the
    // factory again; the comma gives the void call a value to store.
    static const bool accessibleAsWindow =
            (QAccessible::installFactory(accessibleChartWindow), true);
    Q_UNUSED(accessibleAsWindow);
    setObjectName(QStringLiteral("frmChart"));
    setWindowTitle(title());
    setAccessibleDescription(tr("The temperature log as a curve, with a summary of the samples "
                                "in view"));

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("chartSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setAccessibleDescription(tr("Summary of the samples in view"));

    m_plot = new ChartPlot(this);

    auto *layout = new QVBoxLayout(this);
    const int marginAcross = m_twips.toPixelsAcross(120);
    const int marginDown = m_twips.toPixelsDown(120);
    layout->setContentsMargins(marginAcross, marginDown, marginAcross, marginDown);
    layout->addWidget(m_summary);
    layout->addWidget(m_plot, 1);

    auto *saveImage = new QAction(tr("Save &Image…"), this);
    saveImage->setObjectName(QStringLiteral("saveImage"));
    saveImage->setShortcut(QKeySequence::Save);
    saveImage->setShortcutContext(Qt::WindowShortcut);
    connect(saveImage, &QAction::triggered, this, &ChartWindow::askToSaveImage);
    // Added to the window as well as to the menu, so that the shortcut works while the menu is
    // closed.
    addAction(saveImage);
    auto *closeChart = new QAction(tr("&Close"), this);
    closeChart->setObjectName(QStringLiteral("closeChart"));
    closeChart->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    closeChart->setShortcutContext(Qt::WindowShortcut);
    connect(closeChart, &QAction::triggered, this, &QWidget::close);
    addAction(closeChart);
    // The plot's keys, listed with what they do: the menu is where they are found.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("chartMenu"));
    m_menu->addActions(m_plot->viewActions());
    m_menu->addSeparator();
    m_menu->addAction(saveImage);
    m_menu->addAction(closeChart);
    connect(m_plot, &ChartPlot::contextMenuAsked, this,
            [this](const QPoint &globalPos) { m_menu->popup(globalPos); });

    connect(m_plot, &ChartPlot::viewChanged, this, &ChartWindow::updateSummary);
    connect(m_plot, &ChartPlot::sampleClicked, this, &ChartWindow::sampleActivated);

    // This size stands until restorePlacement() is called. The plot has no log yet, so the first
    // summary is the one for no samples.
    const PlacementTwips first = WindowPlacement::defaults(WindowPlacement::Window::Chart);
    resize(m_twips.toPixelsAcross(double(first.width)), m_twips.toPixelsDown(double(first.height)));
    updateSummary();
}

ChartWindow::~ChartWindow() = default;

namespace {

const QString shownKey = QStringLiteral("Settings/ChartVisible");

} // namespace

bool ChartWindow::wasShown(QSettings &settings)
{
    // A missing key reads as an empty string, hence closed. Case and outer blanks do not count: "
    // true " is open, "1" is closed.
    return settings.value(shownKey).toString().trimmed().compare(u"True", Qt::CaseInsensitive) == 0;
}

void ChartWindow::rememberShown(QSettings &settings, bool shown)
{
    settings.setValue(shownKey, shown ? QStringLiteral("True") : QStringLiteral("False"));
    settings.sync();
}

void ChartWindow::setLog(const log::TemperatureLog *log)
{
    m_log = log;
    // Reset even when the pointer is the same as before, so a log refilled in place is taken anew.
    m_logTaken = false;
    // A new log starts with nothing shaded, as the plot does.
    m_selectedRows.clear();
    if (isVisible()) {
        takeLog();
    } else if (m_plot->pyramid().log()) {
        // The log the plot holds may be gone once replaced.
        m_plot->setLog(nullptr);
        updateSummary();
    }
}

void ChartWindow::takeLog()
{
    m_logTaken = true;
    // The log goes first: a new log starts with nothing shaded, so shades set before it would be
    // lost.
    m_plot->setLog(m_log);
    // Rows selected while the chart was hidden are shaded as they would have been.
    if (!m_selectedRows.empty())
        m_plot->setShadedRows(m_selectedRows);
    updateSummary();
}

std::pair<qsizetype, qsizetype> ChartWindow::samplesInView(const log::TemperatureLog &log) const
{
    // Compares addresses, not contents. For a log of 500 samples not yet taken the answer is {0,
    // 500}; for any other log it is the empty span {0, 0}. Closing the chart later leaves
    // m_logTaken set, so the plot's own span still counts.
    if (m_log != &log)
        return {0, 0};
    if (!m_logTaken)
        return {0, log.size()};
    return m_plot->visibleSamples();
}

void ChartWindow::setSelectedRows(const ChartPlot::RowSpans &rows)
{
    // Kept in either case; before the log is taken the plot has nothing to shade, and takeLog()
    // passes the rows on.
    m_selectedRows = rows;
    if (m_logTaken)
        m_plot->setShadedRows(rows);
}

void ChartWindow::setStatistics(const stats::LogStatistics *statistics)
{
    // Borrowed, not copied: later calls of updateSummary() read it again, so it must live until it
    // is replaced here.
    m_statistics = statistics;
    if (statistics && m_logTaken && &statistics->log() == m_log)
        updateSummary();
}

void ChartWindow::setLimits(const stats::Limits &limits)
{
    // These limits go to the plot alone; the verdict in the summary reads its limits from
    // m_statistics.
    m_plot->setLimits(limits);
    m_plot->replot();
    updateSummary();
}

void ChartWindow::setUnit(log::TemperatureUnit unit)
{
    m_plot->setUnit(unit);
    m_plot->replot();
    updateSummary();
}

QString ChartWindow::summary() const
{
    return m_summary->text();
}

void ChartWindow::updateSummary()
{
    const auto [first, last] = m_plot->visibleSamples();
    const chart::SpanSummary summary = m_plot->pyramid().summary(first, last);
    QString text = m_plot->hasSamples()
            ? chart::summaryText(*m_plot->pyramid().log(), summary, QLocale(), m_plot->unit())
            : chart::summaryText({}, summary, QLocale(), m_plot->unit());
    // Statistics may already belong to the log that the next setLog() brings; until then their
    // figures are left out.
    if (m_statistics && m_plot->hasSamples() && &m_statistics->log() == m_plot->pyramid().log()) {
        const stats::SpanStatistics span = m_statistics->span(first, last);
        const stats::SpanStatistics warning = m_statistics->warningSpan(first, last);
        const stats::StatisticsTexts texts(m_statistics->log(), QLocale(), m_plot->unit());
        text += tr(" · MKT %1").arg(texts.celsius(span.mkt));
        // With neither kind of limits and a span that could be judged, the text ends after the MKT
        // part.
        if (span.hasLimits || warning.hasLimits || !span.judged())
            text += tr(" · %1").arg(texts.verdict(span, warning, m_statistics->limits()).join(tr(" · ")));
    }
    m_summary->setText(text);
    m_summary->setAccessibleName(text);
}

bool ChartWindow::saveImage(const QString &path)
{
    QString error;
    if (saveChartImage(*m_plot, path, error))
        return true;
    showPlainMessage(this, QMessageBox::Critical, title(), error);
    return false;
}

void ChartWindow::askToSaveImage()
{
    const QString folder = startFolder(QStandardPaths::PicturesLocation);
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save Image"), folder + QStringLiteral("/chart.png"),
        tr("PNG image (*.png);;PDF document (*.pdf)"));
    // An empty path means that the dialog was cancelled.
    if (!path.isEmpty())
        saveImage(path);
}

void ChartWindow::restorePlacement()
{
    m_placement.restore();
    // Held in a member because saveShown() overwrites the stored value with the present state.
    m_reopen = wasShown(m_settings);
}

bool ChartWindow::takeReopening()
{
    // Reading clears it, so a second call returns false.
    return std::exchange(m_reopen, false);
}

void ChartWindow::saveShown()
{
    // A minimized window still counts as visible and is stored as open. Call this before the chart
    // is closed at exit, or it stores "False".
    rememberShown(m_settings, isVisible());
}

void ChartWindow::savePlacement()
{
    m_placement.save();
}

void ChartWindow::showEvent(QShowEvent *event)
{
    // Done before the window first paints. Later shows skip it unless setLog() has come in
    // between, so reopening rebuilds nothing.
    if (!m_logTaken)
        takeLog();
    QWidget::showEvent(event);
    m_placement.reapplyOnceFramed();
    // Also sent when a minimized window comes back, although hideEvent() sent no false for that;
    // listeners must accept true twice in a row.
    emit shownChanged(true);
}

void ChartWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Closed or hidden from the View menu, but not minimized: a chart never
    // shown leaves the stored placement as it is.
    if (!event->spontaneous()) {
        savePlacement();
        emit shownChanged(false);
    }
}

void ChartWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Asked on show, move and resize alike, since a window system may add the frame only after the
    // show event.
    m_placement.reapplyOnceFramed();
}

void ChartWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_placement.reapplyOnceFramed();
}

void ChartWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The numbers in the text are written in a locale, so they have to be written again.
    if (event->type() == QEvent::LocaleChange)
        updateSummary();
}

} // namespace orvandel::app
