#include "runstatus.h"

#include "download/stagetexts.h"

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
        const qint64 read = std::clamp(progress.samplesRead, qint64(0), progress.sampleCount);
        view.value = int(read * kScale / progress.sampleCount);
        view.barText = download::StageTexts::samplesRead(read, progress.sampleCount);
    }

    // Each of these reads apart from the others from its first word, so a
    // panel too narrow for all of it still shows that Esc was taken.
    if (cancelRequested)
        view.text = tr("Stopping once the device answers…");
    else if (nowMillis - m_lastAnswerMillis >= kQuietMillis)
        view.text = tr("Waiting for the device to answer…");
    else
        view.text = download::StageTexts::stage(progress.stage);
    return view;
}

QString RunStatus::outcomeText(const download::DownloadResult &result, bool earlierLogShown)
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
    // Said so, lest the earlier log be taken for this logger's.
    if (result.log && earlierLogShown)
        return tr("The logger held no samples; the earlier download is still shown");
    if (result.log)
        return tr("The logger held no samples");
    return tr("No samples");
}

QString RunStatus::adapterHeldText(qint64 waitedMillis)
{
    return tr("The bus adapter could not be given back: the device gave no answer "
              "for %1 seconds after the request to close.")
            .arg(QLocale::c().toString(double(waitedMillis) / 1000.0, 'g', 3));
}

} // namespace orvandel::app
