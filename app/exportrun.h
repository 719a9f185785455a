#pragma once

#include "app/exportfilechooser.h"
#include "app/writerun.h"
#include "log/temperaturelog.h"

#include <QString>

#include <memory>

class QAction;
class QStatusBar;
class QWidget;

namespace orvandel::app {

class TemperatureTableModel;
class TwipsScale;

// File > Export: the table's log written beside the window to the file and
// format chosen, its progress bar and Cancel button in the status bar while
// it runs, and what the status panel says of it. One export at a time, and
// only of a downloaded log.
class ExportRun final : public WriteRun
{
    Q_OBJECT

public:
    // `model` must outlive this object; `window` is the parent of the file dialog.
    ExportRun(const TemperatureTableModel &model, QWidget &window, QStatusBar &statusBar,
              const TwipsScale &twips, QObject *parent = nullptr);

    QAction *exportAction() const { return m_export; }

    // Writes `log` as `choice` says; the log is shared, never copied or changed.
    void start(std::shared_ptr<const log::TemperatureLog> log, const ExportFileChooser::Choice &choice);

signals:
    // `log` was written whole to `path` in `format`.
    void exported(const std::shared_ptr<const orvandel::log::TemperatureLog> &log,
                  orvandel::exporting::Format format, const QString &path);

private:
    void choose();
    void offerExport();
    QString writtenText() const override;

    const TemperatureTableModel &m_model;
    QWidget &m_window;
    QAction *m_export = nullptr;
    ExportFileChooser m_chooser;
    ExportFileChooser::Choice m_choice;
    // The log written: alive with the write until it has ended, and no longer.
    std::weak_ptr<const log::TemperatureLog> m_log;
    qsizetype m_samples = 0;
};

} // namespace orvandel::app
