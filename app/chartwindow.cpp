#include "chartwindow.h"

#include "app/chartimage.h"
#include "app/twips.h"
#include "app/windowplacement.h"
#include "chart/charttexts.h"

#include <QAction>
#include <QHideEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace orvandel::app {

QString ChartWindow::title()
{
    return QStringLiteral("Orvandel – Chart");
}

ChartWindow::ChartWindow(QSettings &settings, QWidget *parent)
    : QWidget(parent, Qt::Window), m_settings(settings)
{
    setObjectName(QStringLiteral("frmChart"));
    setWindowTitle(title());
    setAccessibleName(tr("Chart"));
    setAccessibleDescription(tr("The temperature log as a curve, with a summary of the samples "
                                "in view"));

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("chartSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setAccessibleDescription(tr("Summary of the samples in view"));

    m_plot = new ChartPlot(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(twipsToPixels(120), twipsToPixels(120), twipsToPixels(120),
                               twipsToPixels(120));
    layout->addWidget(m_summary);
    layout->addWidget(m_plot, 1);

    auto *saveImage = new QAction(tr("Save &Image…"), this);
    saveImage->setObjectName(QStringLiteral("saveImage"));
    saveImage->setShortcut(QKeySequence::Save);
    saveImage->setShortcutContext(Qt::WindowShortcut);
    connect(saveImage, &QAction::triggered, this, &ChartWindow::askToSaveImage);
    addAction(saveImage);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("chartMenu"));
    m_menu->addAction(saveImage);
    connect(m_plot, &ChartPlot::contextMenuAsked, this,
            [this](const QPoint &globalPos) { m_menu->popup(globalPos); });

    connect(m_plot, &ChartPlot::viewChanged, this, &ChartWindow::updateSummary);
    connect(m_plot, &ChartPlot::sampleClicked, this, &ChartWindow::sampleActivated);

    const PlacementTwips first = WindowPlacement::defaults(WindowPlacement::Window::Chart);
    resize(twipsToPixels(double(first.width)), twipsToPixels(double(first.height)));
    updateSummary();
}

ChartWindow::~ChartWindow() = default;

namespace {

const QString shownKey = QStringLiteral("Settings/ChartVisible");

} // namespace

bool ChartWindow::wasShown(QSettings &settings)
{
    return settings.value(shownKey).toString().trimmed().compare(u"True", Qt::CaseInsensitive) == 0;
}

void ChartWindow::rememberShown(QSettings &settings, bool shown)
{
    settings.setValue(shownKey, shown ? QStringLiteral("True") : QStringLiteral("False"));
    settings.sync();
}

void ChartWindow::setLog(const download::TemperatureLog *log)
{
    m_plot->setLog(log);
    updateSummary();
}

void ChartWindow::setSelectedRows(const ChartPlot::RowSpans &rows)
{
    m_plot->setShadedRows(rows);
}

QString ChartWindow::summary() const
{
    return m_summary->text();
}

void ChartWindow::updateSummary()
{
    const auto [first, last] = m_plot->visibleSamples();
    const chart::SpanSummary summary = m_plot->pyramid().summary(first, last);
    const QString text = m_plot->hasSamples()
            ? chart::summaryText(*m_plot->pyramid().log(), summary, QLocale())
            : chart::summaryText({}, summary, QLocale());
    m_summary->setText(text);
    m_summary->setAccessibleName(text);
}

bool ChartWindow::saveImage(const QString &path)
{
    QString error;
    if (saveChartImage(*m_plot, path, error))
        return true;
    QMessageBox box(QMessageBox::Critical, title(), error, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return false;
}

void ChartWindow::askToSaveImage()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save Image"), folder + QStringLiteral("/chart.png"),
        tr("PNG image (*.png);;PDF document (*.pdf)"));
    if (!path.isEmpty())
        saveImage(path);
}

void ChartWindow::restorePlacement()
{
    m_requestedOuter = frameGeometry();
    WindowPlacement(m_settings, QLocale(), WindowPlacement::Window::Chart)
        .restore([this](WindowPlacement::Edge edge, float twips) {
            const int pixels = twipsToPixels(double(twips));
            switch (edge) {
            case WindowPlacement::Edge::Left:
                m_requestedOuter.moveLeft(pixels);
                break;
            case WindowPlacement::Edge::Top:
                m_requestedOuter.moveTop(pixels);
                break;
            case WindowPlacement::Edge::Width:
                m_requestedOuter.setWidth(pixels);
                break;
            case WindowPlacement::Edge::Height:
                m_requestedOuter.setHeight(pixels);
                break;
            }
        });
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->geometry();
    const QScreen *primary = QGuiApplication::primaryScreen();
    m_requestedOuter = WindowPlacement::keptOnScreen(
        m_requestedOuter, screens, primary ? primary->availableGeometry() : QRect());
    applyOuterGeometry();
    m_frameUnsettled = true;
}

void ChartWindow::savePlacement()
{
    if (isMinimized())
        return;
    const QRect outer = frameGeometry();
    WindowPlacement(m_settings, QLocale(), WindowPlacement::Window::Chart)
        .save({float(pixelsToTwips(outer.left())), float(pixelsToTwips(outer.top())),
               float(pixelsToTwips(outer.width())), float(pixelsToTwips(outer.height()))});
}

void ChartWindow::applyOuterGeometry()
{
    // As the main window: the frame is known only once shown.
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    resize(m_requestedOuter.size().shrunkBy(margins).expandedTo(QSize(0, 0)));
    move(m_requestedOuter.topLeft());
}

void ChartWindow::settleOuterGeometry()
{
    if (!m_frameUnsettled || !isVisible() || (windowState() != Qt::WindowNoState))
        return;
    const QRect frame = frameGeometry();
    if (frame == geometry())
        return;
    m_frameUnsettled = false;
    if (frame != m_requestedOuter)
        applyOuterGeometry();
}

void ChartWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    settleOuterGeometry();
    emit shownChanged(true);
}

void ChartWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Closed or hidden from the View menu, but not minimized: a chart never
    // shown leaves the stored placement as it is.
    if (!event->spontaneous()) {
        savePlacement();
        emit shownChanged(false);
    }
}

void ChartWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    settleOuterGeometry();
}

void ChartWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    settleOuterGeometry();
}

void ChartWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        updateSummary();
}

} // namespace orvandel::app
