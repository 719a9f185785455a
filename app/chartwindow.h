#pragma once

#include "app/chartplot.h"
#include "app/outerplacement.h"
#include "app/twips.h"
#include "log/temperaturelog.h"
#include "stats/limits.h"

#include <memory>
#include <utility>

#include <QWidget>

class QLabel;
class QMenu;
class QSettings;

namespace orvandel::stats {
class LogStatistics;
}

namespace orvandel::app {

// The chart beside the main window: a summary of the samples in view above
// the plot of the log. It keeps its own placement in the settings, as the
// main window does, under the "Chart" keys.
class ChartWindow final : public QWidget
{
    Q_OBJECT

public:
    static QString title();

    // `settings` must outlive the window.
    explicit ChartWindow(QSettings &settings, QWidget *parent = nullptr);
    ~ChartWindow() override;

    // Whether the chart was open when the program last ended ("ChartVisible");
    // anything but "True" reads as closed.
    static bool wasShown(QSettings &settings);
    static void rememberShown(QSettings &settings, bool shown);

    // Moves and sizes the window where it last stood, and reads whether it
    // was open then; before it is first shown.
    void restorePlacement();
    void savePlacement();
    // Once, as the main window is first shown: whether the chart should open
    // again, as it was open when the program last ended.
    bool takeReopening();
    // Whether the chart is open now, kept for the next start.
    void saveShown();

    // As ChartPlot::setLog, but a hidden chart builds nothing for the log
    // (its pyramid is most of a long log's cost) until it is shown.
    void setLog(const log::TemperatureLog *log);
    // The samples of `log` in view: none while the chart shows another log,
    // the whole log while it is hidden and has yet to take it.
    std::pair<qsizetype, qsizetype> samplesInView(const log::TemperatureLog &log) const;
    void setSelectedRows(const ChartPlot::RowSpans &rows);
    // The figures the summary adds for the span in view (mean kinetic
    // temperature, time out of range, the alarm), of the log the chart shows
    // or of the one the next setLog() gives; null for none. The summary says
    // them at once when they are of the log shown.
    void setStatistics(const stats::LogStatistics *statistics);
    // Draws `limits` and says again what the span in view comes to.
    void setLimits(const stats::Limits &limits);
    // Temperatures on the axis, in the tips and in the summary in `unit`.
    void setUnit(log::TemperatureUnit unit);

    ChartPlot *plot() const { return m_plot; }
    QString summary() const;

    // As saveChartImage, with any failure in a message box.
    bool saveImage(const QString &path);

signals:
    // A click on the plot chose sample `index`.
    void sampleActivated(qsizetype index);
    void shownChanged(bool shown);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void takeLog();
    void updateSummary();
    void askToSaveImage();

    QSettings &m_settings;
    // Every measure of the window, from the font it was made with.
    const TwipsScale m_twips;
    OuterPlacement m_placement;
    QLabel *m_summary = nullptr;
    ChartPlot *m_plot = nullptr;
    QMenu *m_menu = nullptr;
    const stats::LogStatistics *m_statistics = nullptr;
    // The log to show; the plot holds it once taken, and nothing before.
    const log::TemperatureLog *m_log = nullptr;
    bool m_logTaken = false;
    ChartPlot::RowSpans m_selectedRows;
    bool m_reopen = false;
};

} // namespace orvandel::app
