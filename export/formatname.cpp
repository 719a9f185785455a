/*
 * Maps each format to a fixed, untranslated name; MachineCsv leaves the switch for the final
 * return, the fallback for other values.
 */
#include "formatname.h"

namespace orvandel::exporting {

QString formatName(Format format)
{
    switch (format) {
    case Format::SpreadsheetCsv:
        return QStringLiteral("spreadsheet");
    case Format::Tsv:
        return QStringLiteral("tsv");
    case Format::TableView:
        return QStringLiteral("table");
    case Format::MachineCsv:
        break;
    }
    return QStringLiteral("csv");
}

} // namespace orvandel::exporting
