/*
 * Ties the menu action, the file dialog and the write together. choose() takes a share of the
 * table's log and asks for a file; start() remembers the choice and gives startWrite() a job that
 * carries its own log, path and writer. When the file is written, exported() passes on what
 * start() remembered. offerExport() keeps the action in step with the model and the run.
 */
#include "exportrun.h"

#include "app/temperaturetablemodel.h"
#include "export/logfile.h"

#include <QAction>
#include <QFileInfo>
#include <QWidget>

#include <utility>

namespace orvandel::app {

ExportRun::ExportRun(const TemperatureTableModel &model, QWidget &window, QStatusBar &statusBar,
                     const TwipsScale &twips, QObject *parent)
    : WriteRun(statusBar, twips,
               {QStringLiteral("exportProgress"), tr("Export progress"), QStringLiteral("cancelExport"),
                tr("Cancel Export"), tr("Stops the export and writes nothing; Esc does the same")},
               {tr("Cancelling the export…"), tr("Export cancelled; nothing was written."),
                tr("Export failed; nothing was written.")},
               parent),
      m_model(model),
      m_window(window)
{
    setObjectName(QStringLiteral("exportRun"));
    m_export = new QAction(tr("&Export…"), this);
    m_export->setObjectName(QStringLiteral("mnuFileExport"));
    m_export->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // The model is not looked at here: the action stays off until a model reset or a change of the
    // running state calls offerExport().
    m_export->setEnabled(false);
    connect(m_export, &QAction::triggered, this, &ExportRun::choose);
    // Export is there for a downloaded log only, whichever way it came.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &ExportRun::offerExport);
    connect(this, &StatusBarRun::runningChanged, this, &ExportRun::offerExport);
    // m_log is weak, so remembering it does not keep a replaced log in memory; lock() gives null
    // once the last owner has gone.
    connect(this, &WriteRun::fileWritten, this,
            [this] { emit exported(m_log.lock(), m_choice.format, m_choice.path); });
}

void ExportRun::offerExport()
{
    m_export->setEnabled(!m_model.log().isEmpty() && !isRunning());
}

void ExportRun::choose()
{
    if (m_model.log().isEmpty() || isRunning())
        return;
    // The log as it is now: a download that ends meanwhile replaces the
    // table's log, not this one.
    std::shared_ptr<const log::TemperatureLog> log = m_model.sharedLog();
    const std::optional<ExportFileChooser::Choice> choice = m_chooser.choose(&m_window);
    if (choice)
        start(std::move(log), *choice);
}

void ExportRun::start(std::shared_ptr<const log::TemperatureLog> log,
                      const ExportFileChooser::Choice &choice)
{
    // The dialog runs an event loop of its own and start() is public, so a run may be going by
    // now. Its choice and sample count must stay as they are, because writtenText() and exported()
    // still need them.
    if (isRunning())
        return;
    m_choice = choice;
    // Read before the log is moved into the job below, and kept as a number so that writtenText()
    // does not depend on the log still being there.
    m_samples = log->size();
    m_log = log;
    // The log it was given, shared: a download that ends meanwhile does not
    // change what is written.
    startWrite(
            [log = std::move(log), path = choice.path,
             writer = exporting::LogWriter(choice.format, QLocale(), m_model.unit())](exporting::WriteControl &control) {
                // The locale and the unit were read when the writer was built, at the start of the
                // run, not here.
                return exporting::writeLogFile(path, *log, writer, &control);
            },
            tr("Exporting %1…").arg(QFileInfo(choice.path).fileName()), choice.path);
}

QString ExportRun::writtenText() const
{
    return ExportFileChooser::writtenText(m_samples, m_choice.format, m_choice.path);
}

} // namespace orvandel::app
