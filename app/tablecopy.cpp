#include "tablecopy.h"

#include "app/backgroundcopy.h"
#include "app/copytext.h"
#include "app/selectedrows.h"
#include "app/temperaturetablemodel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTableView>

namespace orvandel::app {

TableCopy::TableCopy(QTableView &grid, const TemperatureTableModel &model)
    : QObject(&grid), m_grid(grid), m_model(model)
{
    m_copy = new QAction(tr("&Copy"), &grid);
    m_copy->setObjectName(QStringLiteral("copy"));
    m_copy->setShortcut(QKeySequence::Copy);
    m_copy->setShortcutContext(Qt::WidgetShortcut);
    connect(m_copy, &QAction::triggered, this, &TableCopy::copySelection);
    grid.addAction(m_copy);
    grid.setContextMenuPolicy(Qt::ActionsContextMenu);
}

TableCopy::~TableCopy() = default;

void TableCopy::copySelection()
{
    if (m_model.log().isEmpty())
        return;
    const QItemSelection selection = m_grid.selectionModel()->selection();
    if (selection.isEmpty())
        return;
    // Beside the window: every row of a long log takes longer than a key
    // press may.
    m_making = std::make_unique<BackgroundCopy>(m_model.sharedLog(), selectedRows(selection, m_model),
                                                copyWriter(m_model.unit()), this);
    connect(m_making.get(), &BackgroundCopy::finished, this, [this] {
        QGuiApplication::clipboard()->setText(m_making->takeText());
        // This runs inside the copy's own signal: it goes once that has returned.
        m_making.release()->deleteLater();
    });
}

} // namespace orvandel::app
