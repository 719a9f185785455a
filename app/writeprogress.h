#pragma once

#include <QObject>
#include <QString>

class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;

namespace orvandel::exporting {
class WriteControl;
}

namespace orvandel::app {

class TwipsScale;

// A write's progress bar and Cancel button in the status bar, shown while it
// runs, the bar following the rows its control counts.
class WriteProgress final : public QObject
{
    Q_OBJECT

public:
    // What the two widgets are called, for screen readers and for finding them.
    struct Names final
    {
        QString progressObject;
        QString progressAccessible;
        QString cancelObject;
        QString cancelAccessible;
        QString cancelDescription;
    };

    WriteProgress(QStatusBar &statusBar, const TwipsScale &twips, const Names &names,
                  QObject *parent = nullptr);

    // Shows both and follows `control` until hidden; it must outlive that.
    void showFor(const exporting::WriteControl &control);
    // Cancel asked for: the button says so by going grey.
    void cancelling();
    void hide();

signals:
    void cancelClicked();

private:
    void poll();

    QProgressBar *m_progressBar = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QTimer *m_poll = nullptr;
    const exporting::WriteControl *m_control = nullptr;
};

} // namespace orvandel::app
