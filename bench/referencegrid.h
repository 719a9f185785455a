#pragma once

#include "platform/deviceaccessprovider.h"

#include <QString>

#include <memory>

class QTableWidget;

namespace orvandel::bench {

class PaintCounter;

// The yardstick: a shown grid that holds a text per cell and is written one
// cell at a time, n + 1 rows with a header row, every text formatted as it is
// written. Same size and columns as the window's table.
class ReferenceGrid final
{
public:
    ReferenceGrid();
    ~ReferenceGrid();
    ReferenceGrid(const ReferenceGrid &) = delete;
    ReferenceGrid &operator=(const ReferenceGrid &) = delete;

    // Drops every row, as for a grid that has shown nothing yet.
    void clear();

    // Downloads through `provider`, writes every cell, leaves the last one
    // current and paints the grid at once. Returns an empty text when all
    // went well, else what went wrong.
    QString downloadFillAndPaint(platform::DeviceAccessProvider &provider);

    QTableWidget &grid() { return *m_grid; }

private:
    int paint();

    std::unique_ptr<QTableWidget> m_grid;
    PaintCounter *m_viewportPaints = nullptr;
};

} // namespace orvandel::bench
