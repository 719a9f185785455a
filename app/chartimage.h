#pragma once

#include <QString>

class QCustomPlot;

namespace orvandel::app {

// Writes `plot` as it is shown to `path`: a PDF when the name ends in ".pdf"
// (any case), else a PNG. The image goes to a temporary file beside `path`
// that takes its name only once complete, so a failure leaves nothing behind
// and an existing file as it was. On failure `error` tells why, naming the path.
bool saveChartImage(QCustomPlot &plot, const QString &path, QString &error);

} // namespace orvandel::app
