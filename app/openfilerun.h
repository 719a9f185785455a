#pragma once

#include "app/statusbarrun.h"
#include "log/temperaturelog.h"

#include <QString>

#include <memory>

class QAction;
class QStatusBar;
class QWidget;

namespace orvandel::app {

class BackgroundRead;
class TwipsScale;
class WriteProgress;

// File > Open File…: the file chosen and read beside the window, its
// progress bar and Cancel button in the status bar while it runs, and what
// the status panel says of it. What it reads it hands over through opened();
// it is shown, not kept again. One read at a time.
class OpenFileRun final : public StatusBarRun
{
    Q_OBJECT

public:
    // `window` is the parent of the file dialog.
    OpenFileRun(QWidget &window, QStatusBar &statusBar, const TwipsScale &twips, QObject *parent = nullptr);
    // A read still running is cancelled.
    ~OpenFileRun() override;

    QAction *openFileAction() const { return m_openFile; }
    bool isRunning() const override { return m_read != nullptr; }

    // Reads a file as Open File does once one is chosen.
    void start(const QString &path);
    // The read stops; the table stays as it was.
    void cancel() override;

signals:
    void opened(const orvandel::log::TemperatureLog &log, const QString &statusText);

private:
    void choose();
    void finish();

    QWidget &m_window;
    QAction *m_openFile = nullptr;
    std::unique_ptr<BackgroundRead> m_read;
    QString m_path;
    WriteProgress *m_progress = nullptr;
};

} // namespace orvandel::app
