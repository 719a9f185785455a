/*
 * Turns a table selection into clipboard text: selectedRows() finds the rows, and the writer from
 * copyWriter() formats them in the table's unit.
 */
#include "copytext.h"

#include "app/selectedrows.h"
#include "app/temperaturetablemodel.h"

#include <QLocale>

namespace orvandel::app {

QString copyText(const TemperatureTableModel &model, const QItemSelection &selection)
{
    return copyWriter(model.unit()).text(model.log(), selectedRows(selection, model));
}

exporting::LogWriter copyWriter(log::TemperatureUnit unit)
{
    return exporting::LogWriter(exporting::Format::Tsv, QLocale(), unit);
}

} // namespace orvandel::app
