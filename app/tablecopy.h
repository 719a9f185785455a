#pragma once

#include <QObject>

#include <memory>

class QAction;
class QTableView;

namespace orvandel::app {

class BackgroundCopy;
class TemperatureTableModel;

// Copy in the table (Ctrl+C and its context menu): the selected rows made
// into text beside the window and put on the clipboard once made. A newer
// copy replaces one still being made.
class TableCopy final : public QObject
{
    Q_OBJECT

public:
    // `grid` shows `model`; both must outlive this object.
    TableCopy(QTableView &grid, const TemperatureTableModel &model);
    ~TableCopy() override;

    QAction *copyAction() const { return m_copy; }

private:
    void copySelection();

    QTableView &m_grid;
    const TemperatureTableModel &m_model;
    QAction *m_copy = nullptr;
    std::unique_ptr<BackgroundCopy> m_making;
};

} // namespace orvandel::app
