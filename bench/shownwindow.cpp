#include "shownwindow.h"

#include "app/mainwindow.h"
#include "app/temperaturetablemodel.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

namespace orvandel::bench {

namespace {

// Counts the paints a widget receives.
class PaintCounter final : public QObject
{
public:
    PaintCounter(int &count, QObject *parent) : QObject(parent), m_count(count) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    int &m_count;
};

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
    m_grid->viewport()->installEventFilter(new PaintCounter(m_viewportPaints, m_grid));
    // Settle the first show (layout, exposure, first paints) before any measuring.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

ShownWindow::~ShownWindow() = default;

void ShownWindow::clear()
{
    m_model->setLog({});
    paint();
}

QString ShownWindow::downloadAndPaint()
{
    // A message box the window opens would wait for a user; this closes it
    // from inside its own event loop. Stopped before it runs when none opens.
    QString opened;
    QTimer closer;
    closer.setSingleShot(true);
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = QStringLiteral("the window showed a message: ") + modal->windowTitle();
            modal->close();
        }
    });
    closer.start();
    m_button->click();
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
    const int before = m_viewportPaints;
    m_grid->repaint();
    return m_viewportPaints - before;
}

} // namespace orvandel::bench
