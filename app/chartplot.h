#pragma once

#include "app/chartlimits.h"
#include "app/plainnumberticker.h"
#include "chart/minmaxpyramid.h"
#include "log/temperaturelog.h"
#include "log/temperatureunit.h"
#include "stats/limits.h"

#include <qcustomplot.h>

#include <QPoint>

#include <functional>
#include <utility>
#include <vector>

class QRubberBand;

namespace orvandel::app {

// The plot of a temperature log over real time. It never holds the samples:
// each frame it draws, per pixel column of the span in view, the lowest and
// highest sample under it, taken from a min/max pyramid, so a one-sample
// spike shows at any length and zoom and a frame costs about width × log n.
//
// The wheel zooms time around the pointer, dragging pans, a drag with Shift
// or with the right button zooms to the span it covers; +, −, Page Up, Page
// Down, Home and a double click do the same from the keyboard and mouse.
// Hovering shows a crosshair and a tooltip for the nearest sample; ← and →
// move a keyboard cursor that does the same, Enter chooses its sample as a
// click does. A log whose interval is not positive is drawn over its sample
// numbers (chart::drawnOverSampleNumbers).
class ChartPlot final : public QCustomPlot
{
    Q_OBJECT

public:
    using RowSpans = std::vector<std::pair<qsizetype, qsizetype>>;

    explicit ChartPlot(QWidget *parent = nullptr);
    ~ChartPlot() override;

    // Shows `log`, whole; it must stay unchanged and alive until the next
    // call. Null or an empty log shows "No samples".
    void setLog(const log::TemperatureLog *log);
    bool hasSamples() const { return m_log && !m_log->isEmpty(); }
    // Draws `limits` as lines with tinted bands beyond; the temperature
    // axis always reaches them.
    void setLimits(const stats::Limits &limits);
    // The unit of the temperature axis and of what a sample's tip says.
    void setUnit(log::TemperatureUnit unit);
    log::TemperatureUnit unit() const { return m_unit; }
    const chart::MinMaxPyramid &pyramid() const { return m_pyramid; }

    // The samples [first, last) at least partly in view.
    std::pair<qsizetype, qsizetype> visibleSamples() const;

    void showWholeLog();
    // Shows the seconds since the epoch from `from` to `to`, kept within the log.
    void showSpan(double from, double to);
    // Shrinks (factor < 1) or widens the span in view, keeping `around` in place.
    void zoom(double factor, double around);
    // Moves the span in view by `fraction` of its width, later for positive.
    void pan(double fraction);

    // Shades the spans of the rows [first, last) selected in the table, each
    // at least a few pixels wide, and brings the first into view when none is.
    void setShadedRows(const RowSpans &rows);
    int shadeCount() const { return int(m_shades.size()); }
    QCPItemRect *shade(int i) const { return m_shades[size_t(i)]; }

    // The sample nearest to pixel column `x` on the axis, or -1 without samples.
    qsizetype sampleAt(double x) const;
    // Where sample `index` stands on the axis: its time in seconds since
    // the epoch, or its sample number.
    double keyOf(qsizetype index) const;
    bool isOverSampleNumbers() const { return m_overSampleNumbers; }

    // The sample the keyboard cursor is on, or -1.
    qsizetype cursorSample() const { return m_cursor; }
    // Puts the keyboard cursor on sample `index`, brings it into view and
    // tells it as hovering does.
    void setCursorSample(qsizetype index);

    // What the plot can do, with their keys, for a context menu.
    QList<QAction *> viewActions() const { return m_viewActions; }

signals:
    void sampleClicked(qsizetype index);
    void viewChanged();
    void contextMenuAsked(const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onRangeChanged(const QCPRange &range);
    QCPRange wholeRange() const;
    QCPRange keptInLog(QCPRange range) const;
    void updateCurve();
    void setValueRange(double lowest, double highest);
    void updateTickCount();
    void updateAxisNote();
    void updateShades();
    void bringIntoView(qsizetype first, qsizetype last);
    void addViewAction(const QString &text, const QList<QKeySequence> &keys,
                       const std::function<void()> &run);
    void moveCursor(int columns);
    void showCrosshair(const QPoint &pos, const QPoint &globalPos);
    void showSample(qsizetype index, const QPoint &globalPos);
    void hideCrosshair();

    const log::TemperatureLog *m_log = nullptr;
    chart::MinMaxPyramid m_pyramid;
    // Sample k stands at m_firstKey + k × m_keyStep on the axis.
    double m_firstKey = 0;
    double m_keyStep = 1;
    bool m_overSampleNumbers = false;
    QSharedPointer<QCPAxisTicker> m_timeTicker;
    QSharedPointer<QCPAxisTicker> m_numberTicker;
    QSharedPointer<PlainNumberTicker> m_temperatureTicker;
    log::TemperatureUnit m_unit = log::TemperatureUnit::Celsius;
    QList<QAction *> m_viewActions;
    QString m_keysDescription;
    qsizetype m_cursor = -1;

    stats::Limits m_limits;
    ChartLimits m_limitItems{*this};
    QCPGraph *m_curve = nullptr;
    QCPItemTracer *m_crosshair = nullptr;
    QCPItemText *m_noSamples = nullptr;
    RowSpans m_shadedRows;
    std::vector<QCPItemRect *> m_shades;
    QRubberBand *m_rubberBand = nullptr;
    QPoint m_pressPos;
    bool m_pressed = false;
    bool m_adjustingRange = false;
    QVector<double> m_keys;
    QVector<double> m_values;
};

} // namespace orvandel::app
