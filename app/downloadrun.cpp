#include "downloadrun.h"

#include "app/backgrounddownload.h"
#include "app/plainmessage.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace orvandel::app {

namespace {

// Progress is polled, never pushed: a person sees no more than this, and the
// download pays nothing for it.
constexpr int progressPollMillis = 50;

} // namespace

DownloadRun::DownloadRun(QWidget &window, QStatusBar &statusBar, const TwipsScale &twips, QObject *parent)
    : StatusBarRun(parent), m_window(window), m_twips(twips)
{
    setObjectName(QStringLiteral("downloadRun"));
    // Shown only while a download runs.
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    // How many samples are read shows in the bar, which widens to it.
    m_progressBar->setTextVisible(true);
    m_progressBar->setAlignment(Qt::AlignCenter);
    m_progressBar->setFixedWidth(m_twips.toPixelsAcross(900));
    m_progressBar->setAccessibleName(tr("Download progress"));
    m_progressBar->hide();
    statusBar.addWidget(m_progressBar);
    m_cancelButton = new QPushButton(tr("Cancel"));
    m_cancelButton->setObjectName(QStringLiteral("cancelDownload"));
    m_cancelButton->setAutoDefault(false);
    m_cancelButton->setFocusPolicy(Qt::NoFocus);
    m_cancelButton->setMaximumWidth(m_cancelButton->fontMetrics().horizontalAdvance(tr("Cancel"))
                                    + m_twips.toPixelsAcross(240));
    m_cancelButton->setAccessibleDescription(tr("Stops the download; Esc does the same"));
    m_cancelButton->hide();
    connect(m_cancelButton, &QPushButton::clicked, this, &DownloadRun::cancel);
    statusBar.addWidget(m_cancelButton);

    m_progressPoll = new QTimer(this);
    m_progressPoll->setInterval(progressPollMillis);
    connect(m_progressPoll, &QTimer::timeout, this, &DownloadRun::showProgress);
}

DownloadRun::~DownloadRun() = default;

void DownloadRun::setProvider(std::shared_ptr<platform::DeviceAccessProvider> provider)
{
    m_provider = std::move(provider);
}

void DownloadRun::start()
{
    // Runs never overlap; the disabled button keeps Alt+G from starting one.
    if (m_run || m_closeRequested)
        return;
    m_run = std::make_unique<BackgroundDownload>(m_provider, this);
    connect(m_run.get(), &BackgroundDownload::messageRequested, this, &DownloadRun::showMessage);
    connect(m_run.get(), &BackgroundDownload::finished, this, &DownloadRun::finish);

    emit runningChanged(true);
    m_cancelButton->setEnabled(true);
    m_progressBar->setRange(0, 0);
    m_progressBar->setFixedWidth(m_twips.toPixelsAcross(900));
    m_progressBar->show();
    m_cancelButton->show();
    m_clock.start();
    m_status.start(0);
    showProgress();
    m_progressPoll->start();
}

void DownloadRun::showMessage(const QString &text)
{
    // Not waited for here: the run's own signal returns at once, and a close
    // meanwhile can answer the box.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    m_message = openPlainMessage(&m_window, QMessageBox::NoIcon, m_window.windowTitle(), text);
    connect(m_message, &QMessageBox::finished, this, &DownloadRun::answerMessage);
}

void DownloadRun::answerMessage()
{
    if (!m_message)
        return;
    m_message = nullptr;
    QGuiApplication::restoreOverrideCursor();
    if (m_run) {
        m_run->messageAnswered();
        m_status.start(m_clock.elapsed());
    }
}

void DownloadRun::cancel()
{
    if (!m_run)
        return;
    m_run->cancel();
    m_cancelButton->setEnabled(false);
    showProgress();
}

void DownloadRun::showProgress()
{
    if (!m_run)
        return;
    const download::RunProgress progress = m_run->control().progress();
    const qint64 now = m_clock.elapsed();
    if (m_closeRequested
        && m_silence.update(progress.answers, m_message != nullptr, now) >= kGiveBackWaitMillis) {
        abandon();
        return;
    }
    // The run waits on the user, not on the device, while its message shows.
    if (m_message)
        return;
    const RunStatus::View view = m_status.update(progress, m_run->control().isCancelRequested(), now);
    emit statusChanged(view.text, {}, view.shortText);
    showBar(view);
}

void DownloadRun::showBar(const RunStatus::View &view)
{
    if (m_progressBar->maximum() != view.maximum)
        m_progressBar->setRange(0, view.maximum);
    m_progressBar->setValue(view.value);
    if (m_progressBar->format() == view.barText)
        return;
    m_progressBar->setFormat(view.barText);
    // What the bar paints, for a screen reader that asks the bar.
    m_progressBar->setAccessibleDescription(view.barText.isEmpty() ? QString()
                                                                   : tr("%1 samples read").arg(view.barText));
    const int needed =
            m_progressBar->fontMetrics().horizontalAdvance(view.barText) + m_twips.toPixelsAcross(240);
    if (needed > m_progressBar->width())
        m_progressBar->setFixedWidth(needed);
}

void DownloadRun::finish()
{
    if (!m_run)
        return;
    m_result = m_run->takeResult();
    // This runs inside the run's own signal: it goes once that has returned.
    m_run.release()->deleteLater();
    m_progressPoll->stop();
    m_progressBar->hide();
    m_cancelButton->hide();
    emit runningChanged(false);
    const QString error = m_result.error;
    emit finished();
    if (m_closeRequested)
        m_window.close();
    else if (!error.isEmpty())
        emit failed(error);
}

bool DownloadRun::holdClose()
{
    if (!m_run)
        return false;
    if (!m_closeRequested)
        m_silence.start(m_run->control().progress().answers, m_clock.elapsed());
    m_closeRequested = true;
    cancel();
    // Closing answers the run's message, which then gives the adapter back.
    if (m_message)
        m_message->done(QMessageBox::Ok);
    return true;
}

void DownloadRun::sayAdapterHeld() const
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(m_window.windowTitle()),
                 qPrintable(RunStatus::adapterHeldText(kGiveBackWaitMillis)));
    std::fflush(stderr);
}

void DownloadRun::abandon()
{
    sayAdapterHeld();
    m_leftBehind = true;
    // Its worker, still inside a call, is left to end on its own.
    m_run.reset();
    m_progressPoll->stop();
    // Said before the window goes, and gone by itself if nobody answers, so
    // the program ends all the same.
    QMessageBox *notice = openPlainMessage(&m_window, QMessageBox::Warning, m_window.windowTitle(),
                                           RunStatus::adapterHeldText(kGiveBackWaitMillis));
    connect(notice, &QMessageBox::finished, &m_window, &QWidget::close);
    QTimer::singleShot(kAdapterHeldNoticeMillis, notice, [notice] { notice->done(QMessageBox::Ok); });
}

void DownloadRun::endAtExit()
{
    if (!m_run)
        return;
    m_run->cancel();
    if (m_message)
        m_message->done(QMessageBox::Ok);
    if (!m_run->waitForEnd(kGiveBackWaitMillis)) {
        m_leftBehind = true;
        sayAdapterHeld();
    }
    m_run.reset();
    m_progressPoll->stop();
}

} // namespace orvandel::app
