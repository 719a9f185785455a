#include "chartplot.h"

#include "app/localtimeticker.h"
#include "app/plainnumberticker.h"
#include "chart/charttexts.h"

#include <QAccessible>
#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace orvandel::app {

namespace {

// A press that moves less than this is a click, not a drag.
constexpr int clickSlop = 4;
// Each key press zooms by this factor and pans by this share of the span.
constexpr double keyZoom = 0.5;
constexpr double keyPan = 0.125;
// Ticks no closer than this many pixels, so labels never touch.
constexpr int pixelsPerTick = 120;
// A selected sample is shaded at least this wide, to be seen at any zoom.
constexpr double narrowestShadePixels = 3;
// The focus frame's width.
constexpr int focusFramePixels = 2;

} // namespace

ChartPlot::ChartPlot(QWidget *parent) : QCustomPlot(parent)
{
    setObjectName(QStringLiteral("chartPlot"));
    setAccessibleName(tr("Temperature chart"));
    m_keysDescription = tr("The temperature log as a curve over local time. Wheel or plus and "
                           "minus zoom, dragging or Page Up and Page Down pan, Home shows the "
                           "whole log, the left and right arrows move a cursor over the "
                           "samples, Enter chooses the cursor's sample");
    setAccessibleDescription(m_keysDescription);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Right-button presses come here as presses, for the right-button rubber band.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setLocale(QLocale());
    setNoAntialiasingOnDrag(true);

    m_timeTicker.reset(new LocalTimeTicker);
    auto *sampleNumbers = new QCPAxisTickerFixed;
    sampleNumbers->setTickStep(1);
    sampleNumbers->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
    m_numberTicker.reset(sampleNumbers);
    xAxis->setTicker(m_timeTicker);
    // Sample numbers in plain digits; the time ticker writes its own labels.
    xAxis->setNumberFormat(QStringLiteral("f"));
    xAxis->setNumberPrecision(0);
    m_temperatureTicker.reset(new PlainNumberTicker);
    yAxis->setTicker(m_temperatureTicker);
    yAxis->setLabel(log::unitSymbol(m_unit));
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    axisRect()->setRangeDrag(Qt::Horizontal);
    axisRect()->setRangeZoom(Qt::Horizontal);
    connect(xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            &ChartPlot::onRangeChanged);

    m_curve = addGraph();
    m_curve->setPen(QPen(palette().color(QPalette::Highlight), 1));
    m_curve->setAdaptiveSampling(false);
    // Crisp one-pixel strokes: the envelope's columns are a pixel apart, and
    // smoothing would only blur a one-sample spike into its neighbours.
    m_curve->setAntialiased(false);

    m_crosshair = new QCPItemTracer(this);
    m_crosshair->setStyle(QCPItemTracer::tsCrosshair);
    m_crosshair->setPen(QPen(palette().color(QPalette::WindowText), 0, Qt::DashLine));
    m_crosshair->setVisible(false);

    m_noSamples = new QCPItemText(this);
    m_noSamples->position->setType(QCPItemPosition::ptAxisRectRatio);
    m_noSamples->position->setCoords(0.5, 0.5);
    m_noSamples->setPositionAlignment(Qt::AlignCenter);
    m_noSamples->setText(tr("No samples"));
    m_noSamples->setColor(palette().color(QPalette::WindowText));

    m_rubberBand = new QRubberBand(QRubberBand::Rectangle, this);

    addViewAction(tr("Zoom &In"), {Qt::Key_Plus, Qt::Key_Equal},
                  [this] { zoom(keyZoom, xAxis->range().center()); });
    addViewAction(tr("Zoom &Out"), {Qt::Key_Minus},
                  [this] { zoom(1 / keyZoom, xAxis->range().center()); });
    addViewAction(tr("Pan &Left"), {Qt::Key_PageUp}, [this] { pan(-keyPan); });
    addViewAction(tr("Pan &Right"), {Qt::Key_PageDown}, [this] { pan(keyPan); });
    addViewAction(tr("&Whole Log"), {Qt::Key_Home}, [this] { showWholeLog(); });
    addViewAction(tr("&Previous Sample"), {Qt::Key_Left}, [this] { moveCursor(-1); });
    addViewAction(tr("&Next Sample"), {Qt::Key_Right}, [this] { moveCursor(1); });
    addViewAction(tr("&Choose Sample"), {Qt::Key_Return, Qt::Key_Enter}, [this] {
        if (m_cursor >= 0)
            emit sampleClicked(m_cursor);
    });
    setLog(nullptr);
}

void ChartPlot::addViewAction(const QString &text, const QList<QKeySequence> &keys,
                              const std::function<void()> &run)
{
    auto *action = new QAction(text, this);
    action->setShortcuts(keys);
    // The keys work while the plot has the focus, where the menu says.
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this, run);
    addAction(action);
    m_viewActions.append(action);
}

ChartPlot::~ChartPlot() = default;

void ChartPlot::setLog(const log::TemperatureLog *log)
{
    m_log = log;
    m_pyramid = log ? chart::MinMaxPyramid(*log) : chart::MinMaxPyramid();
    m_cursor = -1;
    setAccessibleDescription(m_keysDescription);
    hideCrosshair();
    setShadedRows({});
    const bool samples = hasSamples();
    m_overSampleNumbers = samples && chart::drawnOverSampleNumbers(*log);
    xAxis->setTicker(m_overSampleNumbers ? m_numberTicker : m_timeTicker);
    updateAxisNote();
    // One sample makes no line: it is drawn as a dot.
    m_curve->setScatterStyle(samples && log->size() == 1
                                     ? QCPScatterStyle(QCPScatterStyle::ssDisc, 7)
                                     : QCPScatterStyle());
    m_noSamples->setVisible(!samples);
    xAxis->setTickLabels(samples);
    yAxis->setTickLabels(samples);
    if (samples) {
        if (m_overSampleNumbers) {
            m_firstKey = 1;
            m_keyStep = 1;
        } else {
            m_firstKey = double(log->secsSinceEpochAt(0));
            // A single sample's own interval may be anything; its span needs one.
            m_keyStep = std::max(1.0, double(log->intervalSecs()));
        }
        showWholeLog();
        // The axes take their margins from the labels of the frame before:
        // drawn once, the labels that just appeared get their room.
        replot();
    } else {
        m_curve->data()->clear();
        setValueRange(0, 1);
        emit viewChanged();
        replot();
    }
    m_limitItems.setLimits(m_limits, samples);
}

void ChartPlot::setUnit(log::TemperatureUnit unit)
{
    m_unit = unit;
    m_temperatureTicker->setUnit(unit);
    yAxis->setLabel(log::unitSymbol(unit));
    if (m_cursor >= 0 && hasSamples())
        setAccessibleDescription(chart::sampleToolTip(*m_log, m_cursor, QLocale(), m_unit));
}

void ChartPlot::setLimits(const stats::Limits &limits)
{
    m_limits = limits;
    m_limitItems.setLimits(m_limits, hasSamples());
    if (hasSamples())
        updateCurve();
    else
        setValueRange(0, 1);
}

void ChartPlot::setValueRange(double lowest, double highest)
{
    // The limits, the warning's too, stay in sight, so a curve near one is
    // seen against it.
    for (const std::optional<double> &limit : {m_limits.lower, m_limits.upper,
                                               m_limits.warningLower, m_limits.warningUpper}) {
        if (limit) {
            lowest = std::min(lowest, *limit);
            highest = std::max(highest, *limit);
        }
    }
    // A little room above and below, and some for a flat log.
    const double margin = std::max((highest - lowest) * 0.08, 0.5);
    yAxis->setRange(lowest - margin, highest + margin);
}

double ChartPlot::keyOf(qsizetype index) const
{
    return m_firstKey + m_keyStep * double(index);
}

void ChartPlot::updateAxisNote()
{
    xAxis->setLabel(m_overSampleNumbers ? chart::sampleNumberAxisNote(*m_log, QLocale())
                                        : QString());
}

QCPRange ChartPlot::wholeRange() const
{
    const double last = keyOf(m_pyramid.size() - 1);
    // A single sample still gets a span to stand in.
    if (m_pyramid.size() == 1)
        return QCPRange(m_firstKey - m_keyStep, last + m_keyStep);
    return QCPRange(m_firstKey, last);
}

QCPRange ChartPlot::keptInLog(QCPRange range) const
{
    const QCPRange whole = wholeRange();
    // Never narrower than a few samples: there is nothing to see between them.
    const double narrowest = std::min(whole.size(), 4 * m_keyStep);
    double width = std::clamp(range.size(), narrowest, whole.size());
    if (!std::isfinite(width))
        width = whole.size();
    double lower = range.size() == width ? range.lower : range.center() - width / 2;
    lower = std::clamp(lower, whole.lower, whole.upper - width);
    return QCPRange(lower, lower + width);
}

void ChartPlot::onRangeChanged(const QCPRange &range)
{
    if (m_adjustingRange || !hasSamples())
        return;
    const QCPRange kept = keptInLog(range);
    if (kept != range) {
        m_adjustingRange = true;
        xAxis->setRange(kept);
        m_adjustingRange = false;
    }
    updateCurve();
    emit viewChanged();
}

std::pair<qsizetype, qsizetype> ChartPlot::visibleSamples() const
{
    if (!hasSamples())
        return {0, 0};
    const QCPRange range = xAxis->range();
    const auto first = qsizetype(std::ceil((range.lower - m_firstKey) / m_keyStep - 1e-9));
    const auto last = qsizetype(std::floor((range.upper - m_firstKey) / m_keyStep + 1e-9)) + 1;
    return {std::clamp<qsizetype>(first, 0, m_pyramid.size()),
            std::clamp<qsizetype>(last, 0, m_pyramid.size())};
}

void ChartPlot::updateCurve()
{
    const auto [first, last] = visibleSamples();
    // One sample more on either side, so the curve runs on to the edges.
    const qsizetype from = std::max<qsizetype>(first - 1, 0);
    const qsizetype to = std::min(last + 1, m_pyramid.size());
    const int columns = std::max(1, axisRect()->width());
    const std::vector<chart::EnvelopeColumn> envelope = m_pyramid.envelope(from, to, columns);

    m_keys.clear();
    m_values.clear();
    m_keys.reserve(qsizetype(2 * envelope.size()));
    m_values.reserve(qsizetype(2 * envelope.size()));
    double previous = 0;
    for (const chart::EnvelopeColumn &column : envelope) {
        const double x = m_firstKey + m_keyStep * double(column.first + column.last - 1) / 2;
        if (column.min == column.max) {
            m_keys.append(x);
            m_values.append(column.min);
        } else {
            // Down then up or up then down, whichever meets the last column
            // nearer, so neighbouring columns join with short strokes.
            const bool fromTop = !m_values.isEmpty() && previous > (column.min + column.max) / 2;
            m_keys.append(x);
            m_values.append(fromTop ? column.max : column.min);
            m_keys.append(x);
            m_values.append(fromTop ? column.min : column.max);
        }
        previous = m_values.back();
    }
    m_curve->setData(m_keys, m_values, true);
    updateShades();

    const chart::SpanExtent extent = m_pyramid.extent(first, std::max(last, first + 1));
    if (extent.count > 0)
        setValueRange(extent.min, extent.max);
}

void ChartPlot::showWholeLog()
{
    if (!hasSamples())
        return;
    showSpan(wholeRange().lower, wholeRange().upper);
}

void ChartPlot::showSpan(double from, double to)
{
    if (!hasSamples())
        return;
    const QCPRange wanted(std::min(from, to), std::max(from, to));
    const QCPRange kept = keptInLog(wanted);
    m_adjustingRange = true;
    xAxis->setRange(kept);
    m_adjustingRange = false;
    updateTickCount();
    updateCurve();
    emit viewChanged();
    replot(rpQueuedReplot);
}

void ChartPlot::zoom(double factor, double around)
{
    const QCPRange range = xAxis->range();
    showSpan(around - (around - range.lower) * factor, around + (range.upper - around) * factor);
}

void ChartPlot::pan(double fraction)
{
    const QCPRange range = xAxis->range();
    const double by = range.size() * fraction;
    showSpan(range.lower + by, range.upper + by);
}

void ChartPlot::setShadedRows(const RowSpans &rows)
{
    for (QCPItemRect *shade : m_shades)
        removeItem(shade);
    m_shades.clear();
    m_shadedRows.clear();
    if (!hasSamples())
        return;
    QColor colour = palette().color(QPalette::Highlight);
    colour.setAlpha(60);
    for (const auto &[first, last] : rows) {
        const qsizetype a = std::clamp<qsizetype>(first, 0, m_pyramid.size());
        const qsizetype b = std::clamp<qsizetype>(last, 0, m_pyramid.size());
        if (a >= b)
            continue;
        auto *shade = new QCPItemRect(this);
        // Under the curve, above the grid.
        shade->setLayer(QStringLiteral("grid"));
        shade->setPen(Qt::NoPen);
        shade->setBrush(colour);
        shade->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
        shade->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
        shade->setClipToAxisRect(true);
        m_shades.push_back(shade);
        m_shadedRows.emplace_back(a, b);
    }
    const auto [first, last] = visibleSamples();
    // Captured by name: clang 14 (the sanitizer build) cannot capture a structured binding.
    const bool anyInView = std::any_of(m_shadedRows.begin(), m_shadedRows.end(),
                                       [first = first, last = last](auto rows) {
        return rows.first < last && rows.second > first;
    });
    if (!anyInView && !m_shadedRows.empty())
        bringIntoView(m_shadedRows.front().first, m_shadedRows.front().second);
    updateShades();
    replot(rpQueuedReplot);
}

void ChartPlot::updateShades()
{
    const double narrowest =
            narrowestShadePixels * xAxis->range().size() / std::max(1, axisRect()->width());
    for (size_t i = 0; i < m_shades.size(); ++i) {
        const auto [first, last] = m_shadedRows[i];
        double left = keyOf(first) - m_keyStep / 2;
        double right = keyOf(last - 1) + m_keyStep / 2;
        if (right - left < narrowest) {
            const double centre = (left + right) / 2;
            left = centre - narrowest / 2;
            right = centre + narrowest / 2;
        }
        m_shades[i]->topLeft->setCoords(left, 0);
        m_shades[i]->bottomRight->setCoords(right, 1);
    }
}

void ChartPlot::bringIntoView(qsizetype first, qsizetype last)
{
    const auto [visibleFirst, visibleLast] = visibleSamples();
    if (first < visibleLast && last > visibleFirst)
        return;
    // The same zoom, centred on the samples, or starting at them when they
    // are wider than the view.
    const QCPRange range = xAxis->range();
    const double from = keyOf(first);
    const double to = keyOf(last - 1);
    const double centre = to - from > range.size() ? from + range.size() / 2 : (from + to) / 2;
    showSpan(centre - range.size() / 2, centre + range.size() / 2);
}

qsizetype ChartPlot::sampleAt(double x) const
{
    if (!hasSamples())
        return -1;
    const double secs = xAxis->pixelToCoord(x);
    const auto index = qsizetype(std::llround((secs - m_firstKey) / m_keyStep));
    return std::clamp<qsizetype>(index, 0, m_pyramid.size() - 1);
}

void ChartPlot::showCrosshair(const QPoint &pos, const QPoint &globalPos)
{
    if (!hasSamples() || !axisRect()->rect().contains(pos)) {
        hideCrosshair();
        return;
    }
    showSample(sampleAt(pos.x()), globalPos);
}

void ChartPlot::showSample(qsizetype index, const QPoint &globalPos)
{
    m_crosshair->position->setCoords(keyOf(index), m_log->celsiusAt(index));
    m_crosshair->setVisible(true);
    replot(rpQueuedReplot);
    QToolTip::showText(globalPos, chart::sampleToolTip(*m_log, index, QLocale(), m_unit), this);
}

void ChartPlot::setCursorSample(qsizetype index)
{
    if (!hasSamples())
        return;
    m_cursor = std::clamp<qsizetype>(index, 0, m_pyramid.size() - 1);
    bringIntoView(m_cursor, m_cursor + 1);
    const QPoint at(int(std::lround(xAxis->coordToPixel(keyOf(m_cursor)))),
                    int(std::lround(yAxis->coordToPixel(m_log->celsiusAt(m_cursor)))));
    showSample(m_cursor, mapToGlobal(at));
    // What the tooltip shows is what a screen reader says.
    setAccessibleDescription(chart::sampleToolTip(*m_log, m_cursor, QLocale(), m_unit));
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void ChartPlot::moveCursor(int direction)
{
    if (!hasSamples())
        return;
    const auto [first, last] = visibleSamples();
    if (m_cursor < first || m_cursor >= last) {
        // From outside the view, the cursor starts at the edge it comes in from.
        setCursorSample(direction > 0 ? first : last - 1);
        return;
    }
    // A pixel column a step: at any zoom the cursor crosses the view in as
    // many presses as it is wide.
    const qsizetype perColumn = std::max<qsizetype>(1, (last - first) / std::max(1, axisRect()->width()));
    setCursorSample(m_cursor + direction * perColumn);
}

void ChartPlot::hideCrosshair()
{
    if (!m_crosshair->visible())
        return;
    m_crosshair->setVisible(false);
    QToolTip::hideText();
    replot(rpQueuedReplot);
}

void ChartPlot::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->position().toPoint();
    m_pressed = true;
    const bool band = event->button() == Qt::RightButton
            || (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
    if (band) {
        m_rubberBand->setGeometry(QRect(m_pressPos.x(), axisRect()->top(), 0,
                                        axisRect()->height()));
        m_rubberBand->show();
        return;
    }
    QCustomPlot::mousePressEvent(event);
}

void ChartPlot::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_rubberBand->isVisible()) {
        m_rubberBand->setGeometry(QRect(QPoint(std::min(pos.x(), m_pressPos.x()), axisRect()->top()),
                                        QSize(std::abs(pos.x() - m_pressPos.x()),
                                              axisRect()->height())));
        return;
    }
    QCustomPlot::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton))
        showCrosshair(pos, event->globalPosition().toPoint());
    else
        hideCrosshair();
}

void ChartPlot::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const bool click = m_pressed && (pos - m_pressPos).manhattanLength() < clickSlop;
    m_pressed = false;
    if (m_rubberBand->isVisible()) {
        m_rubberBand->hide();
        if (!click) {
            showSpan(xAxis->pixelToCoord(std::min(pos.x(), m_pressPos.x())),
                     xAxis->pixelToCoord(std::max(pos.x(), m_pressPos.x())));
        } else if (event->button() == Qt::RightButton) {
            emit contextMenuAsked(event->globalPosition().toPoint());
        }
        return;
    }
    QCustomPlot::mouseReleaseEvent(event);
    if (click && event->button() == Qt::LeftButton && hasSamples()
        && axisRect()->rect().contains(pos)) {
        emit sampleClicked(sampleAt(pos.x()));
    }
}

void ChartPlot::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        showWholeLog();
    else
        QCustomPlot::mouseDoubleClickEvent(event);
}

void ChartPlot::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Menu) {
        QCustomPlot::keyPressEvent(event);
        return;
    }
    emit contextMenuAsked(mapToGlobal(rect().center()));
    event->accept();
}

void ChartPlot::paintEvent(QPaintEvent *event)
{
    QCustomPlot::paintEvent(event);
    if (!hasFocus())
        return;
    // A frame in the highlight colour: the style's own focus rectangle shows
    // only after a Tab, and a plot this large needs it to be seen.
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), focusFramePixels));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(focusFramePixels / 2.0, focusFramePixels / 2.0,
                                             -focusFramePixels / 2.0, -focusFramePixels / 2.0));
}

void ChartPlot::focusInEvent(QFocusEvent *event)
{
    QCustomPlot::focusInEvent(event);
    update();
}

void ChartPlot::focusOutEvent(QFocusEvent *event)
{
    QCustomPlot::focusOutEvent(event);
    update();
}

void ChartPlot::leaveEvent(QEvent *event)
{
    QCustomPlot::leaveEvent(event);
    hideCrosshair();
}

void ChartPlot::resizeEvent(QResizeEvent *event)
{
    // The base class lays the plot out anew; the curve then needs one column
    // per pixel of the new width.
    QCustomPlot::resizeEvent(event);
    updateTickCount();
    if (hasSamples()) {
        updateCurve();
        replot(rpQueuedReplot);
    }
}

void ChartPlot::updateTickCount()
{
    xAxis->ticker()->setTickCount(std::max(2, width() / pixelsPerTick));
}

void ChartPlot::changeEvent(QEvent *event)
{
    QCustomPlot::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        setLocale(QLocale());
        updateAxisNote();
        replot(rpQueuedReplot);
    }
}

} // namespace orvandel::app
