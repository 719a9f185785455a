#include "shownwindow.h"

#include "paintcounter.h"

#include "app/archiveshelf.h"
#include "app/mainwindow.h"
#include "app/temperaturetablemodel.h"

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

namespace orvandel::bench {

namespace {

template<typename Widget>
Widget *child(const QObject &parent, const char *name)
{
    auto *widget = parent.findChild<Widget *>(QLatin1String(name));
    if (!widget)
        throw std::runtime_error(std::string("the window has no ") + name);
    return widget;
}

} // namespace

ShownWindow::ShownWindow()
    : m_settings(std::make_unique<QSettings>(m_settingsFolder.filePath(QStringLiteral("bench.ini")),
                                             QSettings::IniFormat))
{
    m_window = std::make_unique<app::MainWindow>(*m_settings);
    m_window->load([this] {
        auto provider = std::make_unique<BenchProvider>();
        m_provider = provider.get();
        return provider;
    });
    m_window->show();
    m_grid = child<QTableView>(*m_window, "grid");
    m_button = child<QPushButton>(*m_window, "GetTemperatureLog");
    m_model = qobject_cast<app::TemperatureTableModel *>(m_grid->model());
    if (!m_model)
        throw std::runtime_error("the window's table shows no temperature model");
    m_archive = m_window->findChild<app::ArchiveShelf *>();
    if (!m_archive)
        throw std::runtime_error("the window has no archive shelf");
    m_viewportPaints = new PaintCounter(m_grid);
    m_grid->viewport()->installEventFilter(m_viewportPaints);
    // Settle the first show (layout, exposure, first paints) before any measuring.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

ShownWindow::~ShownWindow() = default;

void ShownWindow::clear()
{
    m_model->setLog({});
    // What the archive still keeps of the downloads before, and what the
    // window says of each once kept, is done before the next press, as it
    // is by the time a person presses again.
    while (m_archive->isKeeping())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The program's event loop deletes what the window let go of with
    // deleteLater() (each run's worker among them); processEvents() alone,
    // outside any loop, never does, and the window's queue would grow with
    // every run measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    paint();
}

QString ShownWindow::downloadAndPaint()
{
    // A message box the window opens would wait for a user; this closes it
    // from inside its own event loop.
    QString opened;
    QTimer closer;
    // Looks again until the run has ended: the window may open one late.
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = QStringLiteral("the window showed a message: ") + modal->windowTitle();
            modal->close();
        }
    });
    closer.start();
    m_button->click();
    // The download runs on its own thread and tells the window when it ends.
    while (m_window->isDownloading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    closer.stop();
    if (!opened.isEmpty())
        return opened;

    if (m_model->log().size() != m_provider->sampleCount())
        return QStringLiteral("the table does not show the downloaded log");
    if (paint() == 0)
        return QStringLiteral("the table's rows were not painted");
    return {};
}

int ShownWindow::paint()
{
    // What the window left for its event loop (the view's deferred layout,
    // the paints it asked for) runs now, as it would before the user sees
    // the table; then the table is painted, if that did not paint it.
    const int before = m_viewportPaints->count();
    QApplication::processEvents();
    if (m_viewportPaints->count() == before)
        m_grid->repaint();
    return m_viewportPaints->count() - before;
}

} // namespace orvandel::bench
