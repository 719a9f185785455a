#pragma once

#include "archive/archive.h"
#include "download/download.h"
#include "download/runcontrol.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

namespace orvandel::app {

// What the status bar shows of a download: polled from the run's progress
// while it runs, then what came of it. Texts in the default locale.
class RunStatus final
{
    Q_DECLARE_TR_FUNCTIONS(RunStatus)

public:
    // How long the device may stay silent before the status says so.
    static constexpr qint64 kQuietMillis = 2000;

    struct View
    {
        QString text;
        // A progress bar's range and value; a range of 0 to 0 says only that
        // the run is busy.
        int maximum = 0;
        int value = 0;
        // What the bar says in it: how many samples are read, once that is known.
        QString barText;
        // What the status panel shows when `text` does not fit it: the part
        // that must not be lost, or nothing.
        QString shortText;

        friend bool operator==(const View &, const View &) = default;
    };

    // A run starts at `nowMillis` (any steady clock, in milliseconds).
    void start(qint64 nowMillis);

    // What to show for `progress`, seen at `nowMillis`.
    View update(const download::RunProgress &progress, bool cancelRequested, qint64 nowMillis);

    // What the first panel says once a run has ended, until the next.
    // `earlierLogShown`: the table still shows a log from before, which an
    // empty one leaves in place.
    static QString outcomeText(const download::DownloadResult &result, bool earlierLogShown = false);
    // What the first panel says once a download of `samples` has been kept,
    // or has failed to be: the count with where it went.
    static QString keptText(qsizetype samples, bool earlierLogShown, const archive::Archive::Saved &saved);
    // Said at the end of a program whose run never gave the adapter back.
    static QString adapterHeldText(qint64 waitedMillis);

private:
    static QString countText(qsizetype samples);

    quint64 m_answers = 0;
    qint64 m_lastAnswerMillis = 0;
};

} // namespace orvandel::app
