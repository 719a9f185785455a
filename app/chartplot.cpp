#include "chartplot.h"

#include "app/localtimeticker.h"
#include "chart/charttexts.h"

#include <QKeyEvent>
#include <QMouseEvent>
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

} // namespace

ChartPlot::ChartPlot(QWidget *parent) : QCustomPlot(parent)
{
    setObjectName(QStringLiteral("chartPlot"));
    setAccessibleName(tr("Temperature chart"));
    setAccessibleDescription(tr("The temperature log as a curve over local time. Wheel or plus "
                                "and minus zoom, dragging or the arrow keys pan, Home shows "
                                "the whole log"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Right-button presses come here as presses, for the right-button rubber band.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setLocale(QLocale());
    setNoAntialiasingOnDrag(true);

    xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new LocalTimeTicker));
    yAxis->setLabel(tr("°C"));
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
    setLog(nullptr);
}

ChartPlot::~ChartPlot() = default;

void ChartPlot::setLog(const log::TemperatureLog *log)
{
    m_log = log;
    m_pyramid = log ? chart::MinMaxPyramid(*log) : chart::MinMaxPyramid();
    hideCrosshair();
    setShadedRows({});
    const bool samples = hasSamples();
    m_noSamples->setVisible(!samples);
    xAxis->setTickLabels(samples);
    yAxis->setTickLabels(samples);
    if (samples) {
        m_firstSecs = double(log->secsSinceEpochAt(0));
        m_intervalSecs = std::max(1.0, double(log->secsSinceEpochAt(1) - log->secsSinceEpochAt(0)));
        showWholeLog();
        // The axes take their margins from the labels of the frame before:
        // drawn once, the labels that just appeared get their room.
        replot();
    } else {
        m_curve->data()->clear();
        yAxis->setRange(0, 1);
        emit viewChanged();
        replot();
    }
}

double ChartPlot::secsOf(qsizetype index) const
{
    return m_firstSecs + m_intervalSecs * double(index);
}

QCPRange ChartPlot::wholeRange() const
{
    const double last = secsOf(m_pyramid.size() - 1);
    // A single sample still gets a span to stand in.
    if (m_pyramid.size() == 1)
        return QCPRange(m_firstSecs - m_intervalSecs, last + m_intervalSecs);
    return QCPRange(m_firstSecs, last);
}

QCPRange ChartPlot::keptInLog(QCPRange range) const
{
    const QCPRange whole = wholeRange();
    // Never narrower than a few samples: there is nothing to see between them.
    const double narrowest = std::min(whole.size(), 4 * m_intervalSecs);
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
    const auto first = qsizetype(std::ceil((range.lower - m_firstSecs) / m_intervalSecs - 1e-9));
    const auto last = qsizetype(std::floor((range.upper - m_firstSecs) / m_intervalSecs + 1e-9)) + 1;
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
        const double x = m_firstSecs + m_intervalSecs * double(column.first + column.last - 1) / 2;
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

    const chart::SpanExtent extent = m_pyramid.extent(first, std::max(last, first + 1));
    if (extent.count > 0) {
        // A little room above and below the data, and some for a flat log.
        const double margin = std::max((extent.max - extent.min) * 0.08, 0.5);
        yAxis->setRange(extent.min - margin, extent.max + margin);
    }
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
        shade->topLeft->setCoords(secsOf(a) - m_intervalSecs / 2, 0);
        shade->bottomRight->setCoords(secsOf(b - 1) + m_intervalSecs / 2, 1);
        shade->setClipToAxisRect(true);
        m_shades.push_back(shade);
    }
    replot(rpQueuedReplot);
}

qsizetype ChartPlot::sampleAt(double x) const
{
    if (!hasSamples())
        return -1;
    const double secs = xAxis->pixelToCoord(x);
    const auto index = qsizetype(std::llround((secs - m_firstSecs) / m_intervalSecs));
    return std::clamp<qsizetype>(index, 0, m_pyramid.size() - 1);
}

void ChartPlot::showCrosshair(const QPoint &pos, const QPoint &globalPos)
{
    if (!hasSamples() || !axisRect()->rect().contains(pos)) {
        hideCrosshair();
        return;
    }
    const qsizetype index = sampleAt(pos.x());
    m_crosshair->position->setCoords(secsOf(index), m_log->celsiusAt(index));
    m_crosshair->setVisible(true);
    replot(rpQueuedReplot);
    QToolTip::showText(globalPos, chart::sampleToolTip(*m_log, index, QLocale()), this);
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
    const double centre = xAxis->range().center();
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoom(keyZoom, centre);
        break;
    case Qt::Key_Minus:
        zoom(1 / keyZoom, centre);
        break;
    case Qt::Key_Left:
        pan(-keyPan);
        break;
    case Qt::Key_Right:
        pan(keyPan);
        break;
    case Qt::Key_Home:
        showWholeLog();
        break;
    case Qt::Key_Menu:
        emit contextMenuAsked(mapToGlobal(rect().center()));
        break;
    default:
        QCustomPlot::keyPressEvent(event);
        return;
    }
    event->accept();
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
        replot(rpQueuedReplot);
    }
}

} // namespace orvandel::app
