#include "mainwindow.h"

#include "app/chartwindow.h"
#include "app/copytext.h"
#include "app/plainmessage.h"
#include "app/temperaturetablemodel.h"
#include "app/twips.h"
#include "app/outerplacement.h"
#include "download/download.h"
#include "platform/deviceaccesserror.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>

#include <algorithm>
#include <exception>
#include <utility>

namespace orvandel::app {

namespace {

// Designed client area, below the menu bar.
constexpr int designedClientWidth = 4350;
constexpr int designedClientHeight = 3645;

// The download runs on this thread and takes as long as the bus does; the
// cursor says the window is busy meanwhile, except over a message it shows.
class OverrideCursor final
{
public:
    explicit OverrideCursor(Qt::CursorShape shape) { QGuiApplication::setOverrideCursor(shape); }
    ~OverrideCursor() { QGuiApplication::restoreOverrideCursor(); }
    OverrideCursor(const OverrideCursor &) = delete;
    OverrideCursor &operator=(const OverrideCursor &) = delete;
};

// A panel has no accessible name of its own: its text is its name, so a
// screen reader speaks the value and hears of every change to it. The
// description says what the value is.
QLabel *statusPanel(const QString &objectName, const QString &accessibleDescription,
                    const TwipsScale &twips)
{
    auto *panel = new QLabel;
    panel->setObjectName(objectName);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panel->setTextFormat(Qt::PlainText);
    panel->setMinimumWidth(twips.toPixelsAcross(1440));
    panel->setAccessibleDescription(accessibleDescription);
    return panel;
}

} // namespace

QString MainWindow::title()
{
    return QStringLiteral("Orvandel");
}

MainWindow::MainWindow(QSettings &settings, StatusClock::Clock now, QWidget *parent)
    : QMainWindow(parent),
      m_settings(settings),
      m_twips(TwipsScale::forFont(font())),
      m_placement(*this, settings, WindowPlacement::Window::Main, m_twips)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(title());

    QMenu *mnuFile = menuBar()->addMenu(tr("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    QAction *mnuFileExit = mnuFile->addAction(tr("E&xit"));
    mnuFileExit->setObjectName(QStringLiteral("mnuFileExit"));
    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);

    QMenu *mnuView = menuBar()->addMenu(tr("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    m_viewChart = mnuView->addAction(tr("&Chart"));
    m_viewChart->setObjectName(QStringLiteral("mnuViewChart"));
    m_viewChart->setCheckable(true);

    // No layout: the button and the table keep their designed places and
    // sizes whatever the window's size; only the status bar follows it.
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    // Created first, the table comes first in the tab order and so holds the
    // focus when the window opens.
    m_model = new TemperatureTableModel(this);
    m_grid = new QTableView(client);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setGeometry(m_twips.toPixels(120, 360, 3975, 2775));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setWordWrap(false);
    // Tab leaves the table for the button rather than walking its cells.
    m_grid->setTabKeyNavigation(false);
    m_grid->verticalHeader()->hide();
    // Rows of one fixed height: the view then never measures rows, which is
    // what keeps a log of millions of samples as quick as a short one.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setMinimumSectionSize(0);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->setAccessibleName(tr("Temperature log"));
    m_grid->setAccessibleDescription(
        tr("One row per sample: its local date and time and its temperature in degrees Celsius"));

    auto *copy = new QAction(tr("&Copy"), m_grid);
    copy->setObjectName(QStringLiteral("copy"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &MainWindow::copySelection);
    m_grid->addAction(copy);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);

    m_getTemperatureLog = new QPushButton(tr("&Get Temperature Log"), client);
    m_getTemperatureLog->setObjectName(QStringLiteral("GetTemperatureLog"));
    m_getTemperatureLog->setGeometry(m_twips.toPixels(360, 0, 1695, 375));
    m_getTemperatureLog->setAutoDefault(false);
    m_getTemperatureLog->setAccessibleName(tr("Get Temperature Log"));
    m_getTemperatureLog->setAccessibleDescription(
        tr("Downloads the temperature log of the first logger on the bus into the table"));
    connect(m_getTemperatureLog, &QPushButton::clicked, this, &MainWindow::getTemperatureLog);

    // A window of its own, closed with this one.
    m_chart = std::make_unique<ChartWindow>(settings);
    m_chart->setLog(&m_model->log());
    connect(m_viewChart, &QAction::toggled, m_chart.get(), &QWidget::setVisible);
    connect(m_chart.get(), &ChartWindow::shownChanged, m_viewChart, &QAction::setChecked);
    connect(m_chart.get(), &ChartWindow::sampleActivated, this, &MainWindow::showSample);
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::shadeSelection);

    setTabOrder(m_grid, m_getTemperatureLog);
    m_grid->setFocus();

    QStatusBar *sbStatusBar = statusBar();
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBar->setFixedHeight(m_twips.toPixelsDown(270));
    m_statusPanel = statusPanel(QStringLiteral("statusPanel"), tr("The program's status"), m_twips);
    m_statusPanel->setText(tr("Status"));
    m_datePanel = statusPanel(QStringLiteral("datePanel"), tr("Today's date"), m_twips);
    m_timePanel = statusPanel(QStringLiteral("timePanel"), tr("The time of day"), m_twips);
    sbStatusBar->addWidget(m_statusPanel, 1);
    sbStatusBar->addPermanentWidget(m_datePanel);
    sbStatusBar->addPermanentWidget(m_timePanel);

    m_clock = new StatusClock(std::move(now), this);
    connect(m_clock, &StatusClock::textsChanged, this,
            [this](const QString &dateText, const QString &timeText) {
                m_datePanel->setText(dateText);
                m_timePanel->setText(timeText);
            });
    m_clock->refresh();

    resize(m_twips.toPixelsAcross(designedClientWidth),
           menuBar()->sizeHint().height() + m_twips.toPixelsDown(designedClientHeight));
}

MainWindow::~MainWindow() = default;

void MainWindow::load(const ProviderFactory &createProvider)
{
    m_placement.restore();
    m_chart->restorePlacement();
    m_reopenChart = ChartWindow::wasShown(m_settings);
    m_accessProvider = createProvider();
    setUpTable();
}

void MainWindow::setUpTable()
{
    m_grid->setColumnWidth(TemperatureTableModel::TimeColumn, m_twips.toPixelsAcross(2100));
    m_grid->setColumnWidth(TemperatureTableModel::CelsiusColumn, m_twips.toPixelsAcross(1100));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_placement.settle();
    if (std::exchange(m_reopenChart, false))
        m_viewChart->setChecked(true);
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    m_placement.settle();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    m_placement.settle();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    m_placement.save();
    ChartWindow::rememberShown(m_settings, m_chart->isVisible());
    m_chart->close();
    event->accept();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        m_model->refreshTexts();
        m_clock->refresh();
    }
}

void MainWindow::showMessage(const QString &text)
{
    const OverrideCursor arrow(Qt::ArrowCursor);
    showPlainMessage(this, QMessageBox::NoIcon, title(), text);
}

void MainWindow::getTemperatureLog()
{
    download::DownloadResult result;
    {
        const OverrideCursor busy(Qt::WaitCursor);
        try {
            result = download::download(*m_accessProvider,
                                        [this](const QString &text) { showMessage(text); });
        } catch (const platform::DeviceAccessError &error) {
            result.error = error.message();
        } catch (const std::exception &error) {
            result.error = QString::fromLocal8Bit(error.what());
        }
    }

    if (result.log && !result.log->isEmpty()) {
        m_model->setLog(std::move(*result.log));
        m_chart->setLog(&m_model->log());
        const QModelIndex last = m_model->index(m_model->rowCount() - 1,
                                                TemperatureTableModel::CelsiusColumn);
        m_grid->setCurrentIndex(last);
        m_grid->scrollTo(last);
    }
    if (!result.error.isEmpty())
        showPlainMessage(this, QMessageBox::Critical, title(), result.error);
}

void MainWindow::copySelection()
{
    if (m_model->log().isEmpty())
        return;
    const QItemSelection selection = m_grid->selectionModel()->selection();
    if (selection.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(copyText(*m_model, selection));
}

void MainWindow::showSample(qsizetype index)
{
    const QModelIndex cell = m_model->index(int(index), TemperatureTableModel::CelsiusColumn);
    if (!cell.isValid())
        return;
    m_grid->setCurrentIndex(cell);
    m_grid->scrollTo(cell);
}

void MainWindow::shadeSelection()
{
    ChartPlot::RowSpans rows;
    for (const QItemSelectionRange &range : m_grid->selectionModel()->selection())
        rows.emplace_back(range.top(), range.bottom() + 1);
    std::sort(rows.begin(), rows.end());
    // Cells of one row in both columns, or touching ranges, make one span.
    ChartPlot::RowSpans merged;
    for (const auto &row : rows) {
        if (!merged.empty() && row.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, row.second);
        else
            merged.push_back(row);
    }
    m_chart->setSelectedRows(merged);
}

} // namespace orvandel::app
