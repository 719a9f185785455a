#pragma once

#include <QObject>
#include <QString>

namespace orvandel::app {

// Work that runs beside the window and shows in its status bar: what the
// status panel says of it, the reason it failed, and whether it runs. The
// window wires every kind alike (StatusBarRuns), so a new kind of run is one
// line there.
class StatusBarRun : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isRunning() const = 0;
    // Esc and the run's Cancel button: a run that is not running ignores it.
    virtual void cancel() = 0;

signals:
    // The status panel's text, its tooltip when that is not the text, and
    // what the panel shows when the text does not fit it.
    void statusChanged(const QString &text, const QString &toolTip, const QString &shortText = {});
    // The run could not do its work: the reason, for a message box.
    void failed(const QString &error);
    void runningChanged(bool running);
};

} // namespace orvandel::app
