#pragma once

#include <QtGlobal>

class QAbstractItemView;

namespace orvandel::app {

// Selects the whole rows [first, last) of `view`, in place of what was
// selected, and brings the first of them into sight as the current row.
void selectSpan(QAbstractItemView &view, qsizetype first, qsizetype last);

} // namespace orvandel::app
