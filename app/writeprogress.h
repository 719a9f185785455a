#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <utility>

class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;

namespace orvandel::exporting {
class ReadControl;
class WriteControl;
}

namespace orvandel::app {

class TwipsScale;

// A write's progress bar and Cancel button in the status bar, shown while it
// runs, the bar following the rows its control counts; or a read's, the bar
// following its bytes.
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
    void showFor(const exporting::ReadControl &control);
    // Cancel asked for: the button says so by going grey.
    void cancelling();
    void hide();

signals:
    void cancelClicked();

private:
    // How much of how much is done.
    using Count = std::function<std::pair<qint64, qint64>()>;

    void showWith(Count count);
    void poll();

    QProgressBar *m_progressBar = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QTimer *m_poll = nullptr;
    Count m_count;
};

} // namespace orvandel::app
