#include "runstatus.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace orvandel::app {

void RunStatus::start(qint64 nowMillis)
{
    m_answers = 0;
    m_lastAnswerMillis = nowMillis;
}

RunStatus::View RunStatus::update(const download::RunProgress &progress, bool cancelRequested,
                                  qint64 nowMillis)
{
    if (progress.answers != m_answers) {
        m_answers = progress.answers;
        m_lastAnswerMillis = nowMillis;
    }
    View view;
    // Permille rather than samples: a log may hold more than an int counts.
    constexpr int kScale = 1000;
    const bool sizeKnown = progress.stage == download::RunStage::ReadingSamples
            || (progress.stage == download::RunStage::GivingBack && progress.sampleCount > 0);
    if (sizeKnown && progress.sampleCount > 0) {
        view.maximum = kScale;
        view.value = int(std::clamp(progress.samplesRead, qint64(0), progress.sampleCount) * kScale
                         / progress.sampleCount);
    }

    if (cancelRequested) {
        view.text = tr("Waiting for the device to answer before stopping…");
        return view;
    }
    if (nowMillis - m_lastAnswerMillis >= kQuietMillis) {
        view.text = tr("Waiting for the device to answer…");
        return view;
    }
    const QLocale locale;
    switch (progress.stage) {
    case download::RunStage::Starting:
    case download::RunStage::SearchingBus:
        view.text = tr("Searching the bus…");
        break;
    case download::RunStage::ReadingRecording:
        view.text = tr("Reading the recording…");
        break;
    case download::RunStage::ReadingSamples: {
        const qint64 reading = std::min(progress.samplesRead + 1, progress.sampleCount);
        view.text = tr("Reading sample %1 of %2")
                            .arg(locale.toString(reading), locale.toString(progress.sampleCount));
        break;
    }
    case download::RunStage::GivingBack:
    case download::RunStage::Finished:
        view.text = tr("Giving the adapter back…");
        break;
    }
    return view;
}

QString RunStatus::outcomeText(const download::DownloadResult &result)
{
    if (result.log && !result.log->isEmpty()) {
        const qsizetype count = result.log->size();
        if (count == 1)
            return tr("1 sample");
        return tr("%1 samples").arg(QLocale().toString(qint64(count)));
    }
    if (result.cancelled)
        return tr("Download cancelled");
    if (!result.error.isEmpty())
        return tr("Download failed");
    return tr("No samples");
}

QString RunStatus::adapterHeldText(qint64 waitedMillis)
{
    return tr("Orvandel: the bus adapter could not be given back: the device did not answer "
              "within %1 seconds of the request to close.")
            .arg(QLocale::c().toString(double(waitedMillis) / 1000.0, 'g', 3));
}

} // namespace orvandel::app
