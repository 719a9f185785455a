#pragma once

#include "app/exportfilechooser.h"
#include "log/temperaturelog.h"

#include <QObject>
#include <QString>

#include <memory>

class QStatusBar;

namespace orvandel::app {

class BackgroundWrite;
class WriteProgress;
class TwipsScale;

// File > Export's run beside the window: the write on a worker of its own,
// its progress bar and Cancel button in the status bar while it runs, and
// what the status panel says of it. One export at a time.
class ExportRun final : public QObject
{
    Q_OBJECT

public:
    ExportRun(QStatusBar &statusBar, const TwipsScale &twips, QObject *parent = nullptr);
    // An export still running is cancelled: nothing is written.
    ~ExportRun() override;

    bool isRunning() const { return m_export != nullptr; }

    // Writes `log` as `choice` says; the log is shared, never copied or changed.
    void start(std::shared_ptr<const log::TemperatureLog> log, const ExportFileChooser::Choice &choice);
    void cancel();

signals:
    // The status panel's text, and its tooltip when that is not the text.
    void statusChanged(const QString &text, const QString &toolTip);
    // The file could not be written: the reason, for a message box.
    void failed(const QString &error);
    void runningChanged(bool running);

private:
    void finish();

    std::unique_ptr<BackgroundWrite> m_export;
    ExportFileChooser::Choice m_choice;
    qsizetype m_samples = 0;
    WriteProgress *m_progress = nullptr;
};

} // namespace orvandel::app
