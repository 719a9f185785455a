#pragma once

#include "log/temperaturelog.h"
#include "report/reportwriter.h"
#include "stats/limits.h"

#include <QObject>
#include <QString>

#include <memory>

class QStatusBar;

namespace orvandel::app {

class BackgroundWrite;
class WriteProgress;
class TwipsScale;

// File > Save Report's run beside the window: the PDF drawn on a worker of
// its own, its progress bar and Cancel button in the status bar while it
// runs, and what the status panel says of it. One report at a time.
class ReportRun final : public QObject
{
    Q_OBJECT

public:
    // What to write: the log, shared and never copied or changed, judged
    // against `limits`, to `path`.
    struct Request final
    {
        std::shared_ptr<const log::TemperatureLog> log;
        stats::Limits limits;
        report::ReportSettings settings;
        QString path;
    };

    ReportRun(QStatusBar &statusBar, const TwipsScale &twips, QObject *parent = nullptr);
    // A report still running is cancelled: nothing is written.
    ~ReportRun() override;

    bool isRunning() const { return m_report != nullptr; }

    void start(const orvandel::app::ReportRun::Request &request);
    void cancel();

signals:
    // The status panel's text, and its tooltip when that is not the text.
    void statusChanged(const QString &text, const QString &toolTip);
    // The report could not be written: the reason, for a message box.
    void failed(const QString &error);
    void runningChanged(bool running);

private:
    void finish();

    std::unique_ptr<BackgroundWrite> m_report;
    QString m_path;
    WriteProgress *m_progress = nullptr;
};

} // namespace orvandel::app
