#pragma once

#include "chart/minmaxpyramid.h"
#include "log/temperaturelog.h"

#include <qcustomplot.h>

#include <QPoint>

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
// or with the right button zooms to the span it covers; +, −, ←, →, Home and
// a double click do the same from the keyboard and mouse. Hovering shows a
// crosshair and a tooltip for the nearest sample.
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

    // Shades the spans of the rows [first, last) selected in the table.
    void setShadedRows(const RowSpans &rows);
    int shadeCount() const { return int(m_shades.size()); }

    // The sample nearest to pixel column `x` in time, or -1 without samples.
    qsizetype sampleAt(double x) const;
    double secsOf(qsizetype index) const;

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
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onRangeChanged(const QCPRange &range);
    QCPRange wholeRange() const;
    QCPRange keptInLog(QCPRange range) const;
    void updateCurve();
    void updateTickCount();
    void showCrosshair(const QPoint &pos, const QPoint &globalPos);
    void hideCrosshair();

    const log::TemperatureLog *m_log = nullptr;
    chart::MinMaxPyramid m_pyramid;
    double m_firstSecs = 0;
    double m_intervalSecs = 1;

    QCPGraph *m_curve = nullptr;
    QCPItemTracer *m_crosshair = nullptr;
    QCPItemText *m_noSamples = nullptr;
    std::vector<QCPItemRect *> m_shades;
    QRubberBand *m_rubberBand = nullptr;
    QPoint m_pressPos;
    bool m_pressed = false;
    bool m_adjustingRange = false;
    QVector<double> m_keys;
    QVector<double> m_values;
};

} // namespace orvandel::app
