/*
 * Puts a progress bar and a Cancel button in a status bar and keeps both hidden between runs.
 * showFor() wraps a control's two counts in one function, which a timer calls every 50 ms to move
 * the bar until hide() drops it. A click on Cancel is only passed on as a signal; the owner stops
 * the work and calls cancelling().
 */
#include "writeprogress.h"

#include "app/twips.h"
#include "export/readcontrol.h"
#include "export/writecontrol.h"

#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace orvandel::app {

namespace {

// As the download's: what a person sees, at no cost to the writer.
constexpr int kProgressPollMillis = 50;
// The bar counts in thousandths, so 64-bit row or byte counts need not fit its int range.
constexpr int kProgressSteps = 1000;

} // namespace

WriteProgress::WriteProgress(QStatusBar &statusBar, const TwipsScale &twips, const Names &names,
                             QObject *parent)
    : QObject(parent)
{
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(names.progressObject);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedWidth(twips.toPixelsAcross(900));
    m_progressBar->setAccessibleName(names.progressAccessible);
    m_progressBar->setRange(0, kProgressSteps);
    m_progressBar->hide();
    statusBar.addWidget(m_progressBar);

    m_cancelButton = new QPushButton(tr("Cancel"));
    m_cancelButton->setObjectName(names.cancelObject);
    m_cancelButton->setAutoDefault(false);
    m_cancelButton->setFocusPolicy(Qt::NoFocus);
    m_cancelButton->setMaximumWidth(m_cancelButton->fontMetrics().horizontalAdvance(tr("Cancel"))
                                    + twips.toPixelsAcross(240));
    m_cancelButton->setAccessibleName(names.cancelAccessible);
    m_cancelButton->setAccessibleDescription(names.cancelDescription);
    m_cancelButton->hide();
    connect(m_cancelButton, &QPushButton::clicked, this, &WriteProgress::cancelClicked);
    statusBar.addWidget(m_cancelButton);

    m_poll = new QTimer(this);
    m_poll->setInterval(kProgressPollMillis);
    connect(m_poll, &QTimer::timeout, this, &WriteProgress::poll);
}

void WriteProgress::showFor(const exporting::WriteControl &control)
{
    // The control is held by reference and read at each poll, so hide() must come before it is
    // destroyed.
    showWith([&control] { return std::pair(control.rowsWritten(), control.rowCount()); });
}

void WriteProgress::showFor(const exporting::ReadControl &control)
{
    showWith([&control] { return std::pair(control.done(), control.total()); });
}

void WriteProgress::showWith(Count count)
{
    m_count = std::move(count);
    m_progressBar->setValue(0);
    m_progressBar->show();
    // An earlier run's cancelling() may have left the button grey.
    m_cancelButton->setEnabled(true);
    m_cancelButton->show();
    m_poll->start();
}

void WriteProgress::cancelling()
{
    m_cancelButton->setEnabled(false);
}

void WriteProgress::hide()
{
    m_poll->stop();
    // Lets go of the reference to the control; poll() does nothing without a count.
    m_count = nullptr;
    m_progressBar->hide();
    m_cancelButton->hide();
}

void WriteProgress::poll()
{
    if (!m_count)
        return;
    const auto [done, total] = m_count();
    // Multiplied before dividing, as whole numbers would otherwise give 0 until the end: 250 of
    // 2000 rows is 250000 / 2000 = 125 steps. A total of 0 leaves the bar empty, and a count past
    // the total stops at 1000.
    m_progressBar->setValue(total > 0 ? int(qMin<qint64>(kProgressSteps, done * kProgressSteps / total)) : 0);
}

} // namespace orvandel::app
