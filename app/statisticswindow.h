#pragma once

#include <QWidget>

class QTableWidget;

namespace orvandel::stats {
class LogStatistics;
}

namespace orvandel::app {

// View > Statistics: which logger and which recording the table holds, the
// whole log's figures against the limits, and a summary per local day.
class StatisticsWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit StatisticsWindow(QWidget *parent = nullptr);

    // Fills the window with the figures of `statistics` as they are now.
    void setFigures(const stats::LogStatistics &statistics);

    QTableWidget *figures() const { return m_figures; }
    QTableWidget *days() const { return m_days; }

private:
    QTableWidget *m_figures = nullptr;
    QTableWidget *m_days = nullptr;
};

} // namespace orvandel::app
