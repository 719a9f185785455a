#pragma once

#include "download/runcontrol.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

namespace orvandel::download {

// How a run's progress is put in words, the same in the window and on the
// command line.
class StageTexts final
{
    Q_DECLARE_TR_FUNCTIONS(StageTexts)

public:
    // What the run is doing at `stage`.
    static QString stage(RunStage stage);
    // How many samples are read: "1,024 of 2,048", or the count alone while
    // the log has not told its size (a negative `count`).
    static QString samplesRead(qint64 read, qint64 count, const QLocale &locale = QLocale());
};

} // namespace orvandel::download
