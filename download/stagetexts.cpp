/*
 * Puts a run's stage and sample counts into translated words, keeping no state between calls.
 */
#include "stagetexts.h"

namespace orvandel::download {

QString StageTexts::stage(RunStage stage)
{
    switch (stage) {
    case RunStage::Starting:
    case RunStage::SearchingBus:
        return tr("Searching the bus…");
    case RunStage::ReadingRecording:
        return tr("Reading the recording…");
    case RunStage::ReadingSamples:
        return tr("Reading samples…");
    // Both leave the switch for the return below it, which also catches values outside the enum.
    case RunStage::GivingBack:
    case RunStage::Finished:
        break;
    }
    return tr("Giving the adapter back…");
}

QString StageTexts::samplesRead(qint64 read, qint64 count, const QLocale &locale)
{
    if (count < 0)
        return locale.toString(read);
    // An empty log lands here too: "0 of 0".
    return tr("%1 of %2").arg(locale.toString(read), locale.toString(count));
}

} // namespace orvandel::download
