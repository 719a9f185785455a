#include "copytext.h"

#include "app/selectedrows.h"
#include "app/temperaturetablemodel.h"

#include <QLocale>

namespace orvandel::app {

QString copyText(const TemperatureTableModel &model, const QItemSelection &selection)
{
    return copyWriter().text(model.log(), selectedRows(selection, model));
}

exporting::LogWriter copyWriter()
{
    return exporting::LogWriter(exporting::Format::Tsv, QLocale());
}

} // namespace orvandel::app
