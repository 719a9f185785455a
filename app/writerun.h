#pragma once

#include "app/backgroundwrite.h"
#include "app/statusbarrun.h"
#include "app/writeprogress.h"

#include <QString>

#include <memory>

class QStatusBar;

namespace orvandel::app {

class TwipsScale;

// A file written beside the window (an export, a report): the write on a
// worker of its own, its progress bar and Cancel button in the status bar
// while it runs, and what the status panel says of it. One write at a time;
// each kind brings its texts and what it writes.
class WriteRun : public StatusBarRun
{
    Q_OBJECT

public:
    // What the status panel says once a cancel is asked for, once it has
    // stopped the write, and once the write has failed.
    struct Texts final
    {
        QString cancelling;
        QString cancelled;
        QString failed;
    };

    // A write still running is cancelled: nothing is written.
    ~WriteRun() override;

    bool isRunning() const final { return m_write != nullptr; }
    void cancel() final;

protected:
    WriteRun(QStatusBar &statusBar, const TwipsScale &twips, const WriteProgress::Names &names, Texts texts,
             QObject *parent);

    // Starts `write`, which writes `path`, unless a write runs; the panel
    // says `text` meanwhile.
    void startWrite(BackgroundWrite::Write write, const QString &text, const QString &path);

signals:
    // The file is written, whole: after the panel has said so.
    void fileWritten();

private:
    // What the panel says once the file is written.
    virtual QString writtenText() const = 0;
    void finish();

    const Texts m_texts;
    std::unique_ptr<BackgroundWrite> m_write;
    QString m_path;
    WriteProgress *m_progress = nullptr;
};

} // namespace orvandel::app
