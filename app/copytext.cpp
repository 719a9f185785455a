#include "copytext.h"

#include "app/selectedrows.h"
#include "app/temperaturetablemodel.h"
#include "export/logwriter.h"

#include <QLocale>

namespace orvandel::app {

QString copyText(const TemperatureTableModel &model, const QItemSelection &selection)
{
    return exporting::LogWriter(exporting::Format::Tsv, QLocale())
            .text(model.log(), selectedRows(selection, model));
}

} // namespace orvandel::app
