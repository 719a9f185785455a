/*
 * Fills a shown QTableWidget from a download, one heap-allocated item per cell, and reports
 * whether its viewport was painted. The constructor fixes columns and size and hooks a paint
 * counter to the viewport; the fill then sets the row count, writes the items, moves to the last
 * row and calls paint(), whose count decides success. Calling clear() between fills drops the old
 * items, so each fill starts from no rows.
 */
#include "referencegrid.h"

#include "paintcounter.h"

#include "app/twips.h"
#include "log/displaytexts.h"
#include "download/download.h"

#include <QApplication>
#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>

namespace orvandel::bench {

ReferenceGrid::ReferenceGrid() : m_grid(std::make_unique<QTableWidget>())
{
    m_grid->setColumnCount(2);
    // Measured as the program's window measures its table.
    const app::TwipsScale twips = app::TwipsScale::forFont(m_grid->font());
    m_grid->resize(twips.toPixelsAcross(3975), twips.toPixelsDown(2775));
    m_grid->setColumnWidth(0, twips.toPixelsAcross(2100));
    m_grid->setColumnWidth(1, twips.toPixelsAcross(1100));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    // Its header is a row of cells, as in a grid with a fixed first row.
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The grid owns the counter as its QObject parent, so the raw pointer stays valid as long as
    // m_grid does.
    m_viewportPaints = new PaintCounter(m_grid.get());
    m_grid->viewport()->installEventFilter(m_viewportPaints);
    m_grid->show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Defined here because unique_ptr needs the complete QTableWidget to delete it, and the header
// only declares it.
ReferenceGrid::~ReferenceGrid() = default;

void ReferenceGrid::clear()
{
    m_grid->setRowCount(0);
    paint();
}

int ReferenceGrid::paint()
{
    // As for the window: what waits in the event loop runs, then a paint if
    // that made none.
    const int before = m_viewportPaints->count();
    QApplication::processEvents();
    if (m_viewportPaints->count() == before)
        m_grid->repaint();
    // The difference counts this call's paints alone, as the counter is never reset: 7 before and
    // 9 after gives 2.
    return m_viewportPaints->count() - before;
}

QString ReferenceGrid::downloadFillAndPaint(platform::DeviceAccessProvider &provider)
{
    const download::DownloadResult result = download::download(provider, {});
    if (!result.error.isEmpty())
        return result.error;
    if (!result.log)
        return QStringLiteral("the download gave no log");
    const log::TemperatureLog &log = *result.log;

    const QLocale locale;
    // Row 0 holds the titles, so sample i sits in row i + 1: 100 samples make 101 rows, the last
    // showing sample 99.
    const int rows = int(log.size()) + 1;
    m_grid->setRowCount(rows);
    m_grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Time")));
    m_grid->setItem(0, 1, new QTableWidgetItem(QStringLiteral(" Deg. Celsius")));
    for (int row = 1; row < rows; ++row) {
        const qsizetype sample = row - 1;
        m_grid->setItem(row, 0,
                        new QTableWidgetItem(log::generalDateText(log.localTimeAt(sample), locale)));
        m_grid->setItem(row, 1,
                        new QTableWidgetItem(log::temperatureText(log.celsiusAt(sample), locale)));
    }
    m_grid->setCurrentCell(rows - 1, 1);
    if (paint() == 0)
        return QStringLiteral("the grid's rows were not painted");
    return {};
}

} // namespace orvandel::bench
