#pragma once

#include <QMessageBox>
#include <QObject>

#include <vector>

class QAction;
class QWidget;

namespace orvandel::app {

class StatusBarRun;
class StatusPanels;

// The runs shown in the window's status bar, wired alike: Esc stops
// whichever runs, what each says goes to the status panel, and why one
// failed to a message box.
class StatusBarRuns final : public QObject
{
    Q_OBJECT

public:
    // `window` owns Esc and is the parent of the boxes; `panels` must outlive this.
    StatusBarRuns(QWidget &window, StatusPanels &panels);

    // Esc, there while any run goes; for other windows to offer it too.
    QAction *cancelAction() const { return m_cancel; }

    // `run`'s failures show with `failureIcon`.
    void add(StatusBarRun *run, QMessageBox::Icon failureIcon = QMessageBox::Critical);

private:
    bool anyRunning() const;

    QWidget &m_window;
    StatusPanels &m_panels;
    QAction *m_cancel = nullptr;
    std::vector<StatusBarRun *> m_runs;
};

} // namespace orvandel::app
