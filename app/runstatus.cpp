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
    else if (progress.stage == download::RunStage::ReadingSamples && !view.barText.isEmpty()) {
        // The count in the panel's words too: a screen reader reads the
        // status, not what the bar paints. A narrow panel shows the count
        // alone rather than the words before it.
        view.text = tr("Reading samples: %1").arg(view.barText);
        view.shortText = view.barText;
    } else
        view.text = download::StageTexts::stage(progress.stage);
    return view;
}

QString RunStatus::countText(qsizetype samples)
{
    if (samples == 1)
        return tr("1 sample");
    return tr("%1 samples").arg(QLocale().toString(qint64(samples)));
}

QString RunStatus::outcomeText(const download::DownloadResult &result, bool earlierLogShown)
{
    if (result.log && !result.log->isEmpty())
        return countText(result.log->size());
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

QString RunStatus::keptText(qsizetype samples, bool earlierLogShown, const archive::Archive::Saved &saved)
{
    const QString count = samples == 0 ? tr("No samples") : countText(samples);
    QString text;
    if (saved.waitingToSend)
        text = tr("%1, kept on this computer; will be sent to the server").arg(count);
    else if (!saved.error.isEmpty())
        text = tr("%1; not kept: %2").arg(count, saved.error);
    else if (saved.shared)
        text = tr("%1, kept in the shared archive").arg(count);
    else
        text = tr("%1, kept in the archive").arg(count);
    // An empty log leaves the earlier one in the table: still said.
    if (samples == 0 && earlierLogShown)
        text = tr("%1; the earlier download is still shown").arg(text);
    return text;
}

QString RunStatus::adapterHeldText(qint64 waitedMillis)
{
    return tr("The bus adapter could not be given back: the device gave no answer "
              "for %1 seconds after the request to close.")
            .arg(QLocale::c().toString(double(waitedMillis) / 1000.0, 'g', 3));
}

} // namespace orvandel::app
