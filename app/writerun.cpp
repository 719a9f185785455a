/*
 * Runs one background write at a time and reports it through status texts and signals.
 * startWrite() creates the write and shows its progress, cancel() asks it to stop, and its
 * finished signal leads to finish(), which clears up and reports the outcome.
 */
#include "writerun.h"

#include <QDir>

#include <utility>

namespace orvandel::app {

WriteRun::WriteRun(QStatusBar &statusBar, const TwipsScale &twips, const WriteProgress::Names &names,
                   Texts texts, QObject *parent)
    : StatusBarRun(parent), m_texts(std::move(texts))
{
    m_progress = new WriteProgress(statusBar, twips, names, this);
    connect(m_progress, &WriteProgress::cancelClicked, this, &WriteRun::cancel);
}

WriteRun::~WriteRun() = default;

void WriteRun::startWrite(BackgroundWrite::Write write, const QString &text, const QString &path)
{
    if (m_write)
        return;
    m_path = path;
    m_write = std::make_unique<BackgroundWrite>(std::move(write), this);
    connect(m_write.get(), &BackgroundWrite::finished, this, &WriteRun::finish);
    emit statusChanged(text, QDir::toNativeSeparators(path));
    m_progress->showFor(m_write->control());
    emit runningChanged(true);
}

void WriteRun::cancel()
{
    if (!m_write)
        return;
    // This only asks: m_write stays set, and isRunning() true, until finish() runs.
    m_write->cancel();
    m_progress->cancelling();
    emit statusChanged(m_texts.cancelling, {});
}

void WriteRun::finish()
{
    if (!m_write)
        return;
    const BackgroundWrite::Outcome outcome = m_write->outcome();
    // This runs inside the write's own signal: it goes once that has
    // returned, or with this object, its parent.
    m_progress->hide();
    // Releasing empties m_write first, so isRunning() is already false for whoever hears
    // runningChanged(false).
    m_write.release()->deleteLater();
    emit runningChanged(false);
    // Tested before the error, so a cancelled write is never reported as failed.
    if (outcome.cancelled) {
        emit statusChanged(m_texts.cancelled, {});
    } else if (outcome.error.isEmpty()) {
        emit statusChanged(writtenText(), QDir::toNativeSeparators(m_path));
        emit fileWritten();
    } else {
        emit statusChanged(m_texts.failed, {});
        emit failed(outcome.error);
    }
}

} // namespace orvandel::app
