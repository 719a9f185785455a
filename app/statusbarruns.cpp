/*
 * Every added run shares one Esc action, one status panel and one style of failure box, all driven
 * by the run's own signals.
 */
#include "statusbarruns.h"

#include "app/plainmessage.h"
#include "app/statusbarrun.h"
#include "app/statuspanels.h"

#include <QAction>
#include <QWidget>

#include <algorithm>

namespace orvandel::app {

StatusBarRuns::StatusBarRuns(QWidget &window, StatusPanels &panels)
    : QObject(&window), m_window(window), m_panels(panels)
{
    m_cancel = new QAction(tr("Cancel Download"), &window);
    m_cancel->setObjectName(QStringLiteral("cancelDownloadAction"));
    m_cancel->setShortcut(Qt::Key_Escape);
    m_cancel->setShortcutContext(Qt::WindowShortcut);
    m_cancel->setEnabled(false);
    // A shortcut works only once its action belongs to a widget; disabled until a run goes, it
    // leaves Esc unused.
    window.addAction(m_cancel);
}

void StatusBarRuns::add(StatusBarRun *run, QMessageBox::Icon failureIcon)
{
    // Only the pointer is kept and nothing removes it, so a run must live as long as anyRunning()
    // may be called.
    m_runs.push_back(run);
    connect(m_cancel, &QAction::triggered, run, &StatusBarRun::cancel);
    // Asks all runs instead of taking the signal's value: when one of two ends, Esc stays enabled
    // for the other. A run's isRunning() must already be up to date when it emits this.
    connect(run, &StatusBarRun::runningChanged, this, [this] { m_cancel->setEnabled(anyRunning()); });
    connect(run, &StatusBarRun::statusChanged, this,
            [this](const QString &text, const QString &toolTip, const QString &shortText) {
                m_panels.say(text, toolTip, shortText);
            });
    connect(run, &StatusBarRun::failed, this, [this, failureIcon](const QString &error) {
        showPlainMessage(&m_window, failureIcon, m_window.windowTitle(), error);
    });
}

bool StatusBarRuns::anyRunning() const
{
    return std::any_of(m_runs.begin(), m_runs.end(), [](const StatusBarRun *run) { return run->isRunning(); });
}

} // namespace orvandel::app
