/*
 * Shows a log's statistics in one window: a table of figures, two lists of excursions, a summary
 * of days and a list of signatures. setFigures() fills everything but the signatures and remembers
 * in m_viewRowsFrom where the rows begin that also have a value for the chart's view;
 * setViewFigures() then rewrites that column alone as the view moves. Unit and logger are kept as
 * members for the next filling. On its first showing the window is fitted to the screen with an
 * estimated frame, and moved once more when the real frame is known.
 */
#include "statisticswindow.h"

#include "app/daytablemodel.h"
#include "app/excursiontablemodel.h"
#include "app/fittingtableview.h"
#include "stats/dailysummary.h"
#include "stats/logstatistics.h"
#include "stats/statisticstexts.h"

#include <QAction>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace orvandel::app {

namespace {

// Long enough for a window manager to have framed a new window.
constexpr int kFrameWaitMillis = 300;

QTableWidget *table(QWidget *parent, const QString &name, const QString &accessibleName)
{
    auto *widget = new QTableWidget(parent);
    widget->setObjectName(name);
    widget->setAccessibleName(accessibleName);
    widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    widget->verticalHeader()->hide();
    widget->horizontalHeader()->setStretchLastSection(true);
    return widget;
}

// Figures of the days right-aligned, as numbers are; words left-aligned.
void setRow(QTableWidget *table, int row, const QStringList &cells, bool numbers)
{
    for (int column = 0; column < cells.size(); ++column) {
        auto *item = new QTableWidgetItem(cells[column]);
        if (column > 0 && numbers)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, column, item);
    }
}

} // namespace

StatisticsWindow::StatisticsWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmStatistics"));
    setWindowTitle(tr("Orvandel – Statistics"));
    m_figures = table(this, QStringLiteral("statisticsFigures"), tr("The whole log"));
    m_dayModel = new DayTableModel(this);
    auto *days = new FittingTableView(this);
    // The lambda holds its own copy of the model's pointer. Model and view are both children of
    // this window.
    days->setColumnTexts([model = m_dayModel](int column, int first, int last) {
        return model->texts(column, first, last);
    });
    m_days = days;
    m_days->setObjectName(QStringLiteral("statisticsDays"));
    m_days->setAccessibleName(tr("Daily summary"));
    m_days->setModel(m_dayModel);
    m_days->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_days->verticalHeader()->hide();
    m_days->horizontalHeader()->setStretchLastSection(true);
    auto *layout = new QVBoxLayout(this);
    // The numbers given to addWidget() are stretch factors, which share out the height. With the
    // warning list hidden they add up to 3 + 2 + 2 + 1 = 8, so the figures get roughly three
    // eighths; with it shown they get three tenths.
    layout->addWidget(m_figures, 3);
    m_excursionModel = new ExcursionTableModel(this);
    m_excursions = excursionTable(m_excursionModel);
    m_excursions->setObjectName(QStringLiteral("statisticsExcursions"));
    m_excursions->setAccessibleName(tr("Excursions"));
    auto *excursionsTitle = new QLabel(tr("Excursions"), this);
    excursionsTitle->setBuddy(m_excursions);
    layout->addWidget(excursionsTitle);
    layout->addWidget(m_excursions, 2);
    // The near misses, under the alarm's and chosen the same way.
    m_warningExcursionModel = new ExcursionTableModel(stats::LimitPair::Warning, this);
    m_warningExcursions = excursionTable(m_warningExcursionModel);
    m_warningExcursions->setObjectName(QStringLiteral("statisticsWarningExcursions"));
    m_warningExcursions->setAccessibleName(tr("Warning excursions"));
    // Alt+W reaches it, as Tab does not out of a table of cells before it.
    auto *warningTitle = new QLabel(tr("&Warning excursions"), this);
    warningTitle->setBuddy(m_warningExcursions);
    m_warningExcursionsTitle = warningTitle;
    layout->addWidget(warningTitle);
    layout->addWidget(m_warningExcursions, 2);
    // Title and table stay hidden until setFigures() meets statistics with a warning limit.
    warningTitle->hide();
    m_warningExcursions->hide();
    // Tab reaches it straight after the alarm's.
    setTabOrder(m_excursions, m_warningExcursions);
    auto *daysTitle = new QLabel(tr("Daily summary"), this);
    daysTitle->setBuddy(m_days);
    layout->addWidget(daysTitle);
    layout->addWidget(m_days, 2);
    m_signatures = new QListWidget(this);
    m_signatures->setObjectName(QStringLiteral("statisticsSignatures"));
    m_signatures->setAccessibleName(tr("Signatures"));
    m_signatures->setMaximumHeight(fontMetrics().height() * 6);
    auto *signaturesTitle = new QLabel(tr("Signatures"), this);
    signaturesTitle->setBuddy(m_signatures);
    layout->addWidget(signaturesTitle);
    layout->addWidget(m_signatures, 1);

    // Closed from the keyboard as the chart is.
    auto *closeWindow = new QAction(tr("&Close"), this);
    closeWindow->setObjectName(QStringLiteral("closeStatistics"));
    // A plain QWidget does not close on Escape by itself as a QDialog does, so the key is listed
    // here.
    closeWindow->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
    closeWindow->setShortcutContext(Qt::WindowShortcut);
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);
    addAction(closeWindow);

    // The designed size, in measures of the font. fitOnScreen() cuts it down where the screen is
    // smaller.
    resize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 40);
}

// A list of excursions, one row chosen at a time: choosing one asks for its span.
QTableView *StatisticsWindow::excursionTable(ExcursionTableModel *model)
{
    auto *view = new FittingTableView(this);
    view->setColumnTexts([model](int column, int first, int last) {
        return model->texts(column, first, last);
    });
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    // Connected after setModel(), which gives the view a new selection model; a connection made to
    // an earlier one would not hear of these rows. Moving the current row by keyboard counts as
    // choosing, just as a click does.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, model](const QModelIndex &current) {
                // There may be no current row any more, and then there is no span to ask for.
                if (!current.isValid())
                    return;
                const auto [first, last] = model->samplesOf(current.row());
                emit excursionChosen(first, last);
            });
    return view;
}

void StatisticsWindow::setSignatures(const QStringList &texts)
{
    m_signatures->clear();
    m_signatures->addItems(texts);
}

void StatisticsWindow::showEvent(QShowEvent *event)
{
    // True only the first time. Later showings keep the size and place the user has given the
    // window.
    if (!std::exchange(m_fitted, true)) {
        fitOnScreen();
        m_awaitingFrame = true;
        // A window manager may tell the frame with no move that follows.
        QTimer::singleShot(kFrameWaitMillis, this, &StatisticsWindow::keepFrameOnScreen);
    }
    QWidget::showEvent(event);
    emit shownChanged(true);
}

void StatisticsWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    keepFrameOnScreen();
}

void StatisticsWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    keepFrameOnScreen();
}

// Once framed, the title bar too lies on the screen, where it can be grabbed.
void StatisticsWindow::keepFrameOnScreen()
{
    const QRect frame = frameGeometry();
    // While no frame is known, frameGeometry() equals geometry(). The flag then stays set, and the
    // next move, resize or the timer tries again.
    if (!m_awaitingFrame || !isVisible() || frame == geometry() || !screen())
        return;
    // Cleared before move(), whose move event calls this method again. From then on the user may
    // drag the window partly off the screen without its being pulled back.
    m_awaitingFrame = false;
    const QRect area = screen()->availableGeometry();
    QRect bounds = frame;
    // Right and bottom come first, left and top last, so that a window larger than the screen
    // keeps its top left corner in sight. For example, with an area from 0 to 799 and a frame 1000
    // wide at 100, the right edge moves from 1099 to 799, which puts the left at -200, and the
    // last step brings that back to 0.
    bounds.moveRight(std::min(bounds.right(), area.right()));
    bounds.moveBottom(std::min(bounds.bottom(), area.bottom()));
    bounds.moveLeft(std::max(bounds.left(), area.left()));
    bounds.moveTop(std::max(bounds.top(), area.top()));
    // For a window, move() places the corner of the frame, not of the contents, so the frame's
    // corner is what it is given.
    if (bounds != frame)
        move(bounds.topLeft());
}

void StatisticsWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous event comes from the window system, as when the window is minimized; it still
    // counts as shown then.
    if (!event->spontaneous())
        emit shownChanged(false);
}

// Its designed size grows with the font: on a small screen at a large scale
// it takes what the screen has, frame and all, and lies wholly on it.
void StatisticsWindow::fitOnScreen()
{
    // The parent's screen is preferred, as this window is about to be centred on the parent.
    const QScreen *shownOn = parentWidget() ? parentWidget()->screen() : screen();
    if (!shownOn)
        return;
    const QRect area = shownOn->availableGeometry();
    // Room for a frame the window system adds only once the window is shown.
    const QSize frame(fontMetrics().averageCharWidth() * 2, fontMetrics().height() * 3);
    // Never less than the layout's minimum, even on a tiny screen. For example, with characters 8
    // wide and 16 high the frame is taken as 16 by 48, so an area of 800 by 600 leaves 784 by 552,
    // and the designed 720 by 640 becomes 720 by 552.
    const QSize room = (area.size() - frame).expandedTo(minimumSizeHint());
    resize(size().boundedTo(room));
    // Includes the estimated frame, so that centring and the limits below count the title bar too.
    QRect bounds(pos(), size() + frame);
    if (parentWidget())
        bounds.moveCenter(parentWidget()->frameGeometry().center());
    // The same order as in keepFrameOnScreen(): the top left corner wins when not everything fits.
    bounds.moveRight(std::min(bounds.right(), area.right()));
    bounds.moveBottom(std::min(bounds.bottom(), area.bottom()));
    bounds.moveLeft(std::max(bounds.left(), area.left()));
    bounds.moveTop(std::max(bounds.top(), area.top()));
    move(bounds.topLeft());
}

void StatisticsWindow::setFigures(const stats::LogStatistics &statistics, qsizetype viewFirst,
                                  qsizetype viewLast)
{
    setFigures(statistics, viewFirst, viewLast, stats::excursionList(statistics),
               stats::dailySummary(statistics), stats::warningExcursionList(statistics));
}

void StatisticsWindow::setFigures(const stats::LogStatistics &statistics, qsizetype viewFirst,
                                  qsizetype viewLast, std::vector<stats::Excursion> excursions,
                                  const std::vector<stats::DaySummary> &days,
                                  std::vector<stats::Excursion> warningExcursions)
{
    const stats::StatisticsTexts texts(statistics.log(), QLocale(), m_unit);
    const stats::SpanStatistics whole = statistics.whole();
    std::vector<stats::StatisticsTexts::Row> rows = texts.recordingRows(m_loggerName, m_loggerLocation);
    const auto append = [&rows](const std::vector<stats::StatisticsTexts::Row> &more) {
        rows.insert(rows.end(), more.begin(), more.end());
    };
    append(texts.limitsRows(statistics.limits()));
    rows.push_back({tr("Verdict"), texts.verdict(whole, statistics.warningWhole(), statistics.limits()).join(u'\n')});
    // Taken before the statistics rows are appended, so it is the index of the first of them. With
    // 4 recording rows, 2 of limits and the verdict it would be 7, and setViewFigures() leaves
    // rows 0 to 6 alone.
    m_viewRowsFrom = int(rows.size());
    append(texts.statisticsRows(whole));
    // Of the whole log alone: the view's column stays empty beside them.
    append(texts.highestMktRows(statistics.highestMkt()));

    // clear() also drops the header labels but keeps the table's dimensions, so labels and counts
    // are set anew each time.
    m_figures->clear();
    m_figures->setColumnCount(3);
    m_figures->setHorizontalHeaderLabels({tr("Figure"), tr("Whole log"), tr("Chart's view")});
    m_figures->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row)
        setRow(m_figures, row, {rows[size_t(row)].first, rows[size_t(row)].second}, false);
    // The two columns of values share the width and wrap, so both stay in sight.
    m_figures->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_figures->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_figures->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // Comes after the rows and column modes are set: it fills the third column, which setRow()
    // above did not, and fits the row heights to text that wraps at the columns' widths.
    setViewFigures(statistics, viewFirst, viewLast);

    m_excursionModel->setExcursions(statistics, std::move(excursions));
    m_excursions->resizeColumnsToContents();
    const bool warnings = statistics.limits().anyWarning();
    // Filled even when it is about to be hidden, so that it keeps no excursions of an earlier log.
    m_warningExcursionModel->setExcursions(statistics, std::move(warningExcursions));
    m_warningExcursions->resizeColumnsToContents();
    m_warningExcursionsTitle->setVisible(warnings);
    m_warningExcursions->setVisible(warnings);
    m_dayModel->setDays(statistics.log(), days, QLocale(), m_unit);
    m_days->resizeColumnsToContents();
}

void StatisticsWindow::setLogger(const QString &name, const QString &location)
{
    m_loggerName = name;
    m_loggerLocation = location;
}

void StatisticsWindow::setUnit(log::TemperatureUnit unit)
{
    // The excursion models are told at once. The figures and the days take the unit from m_unit
    // when they are next filled.
    m_unit = unit;
    m_excursionModel->setUnit(unit);
    m_warningExcursionModel->setUnit(unit);
}

void StatisticsWindow::clearFigures()
{
    // With no rows left, the loop in setViewFigures() has nothing to write to, so a chart moved
    // meanwhile puts no figures into the emptied table.
    m_figures->setRowCount(0);
    m_dayModel->clear();
}

void StatisticsWindow::setViewFigures(const stats::LogStatistics &statistics, qsizetype viewFirst,
                                      qsizetype viewLast)
{
    const stats::StatisticsTexts texts(statistics.log(), QLocale(), m_unit);
    const std::vector<stats::StatisticsTexts::Row> rows =
            texts.statisticsRows(statistics.span(viewFirst, viewLast));
    // The view's rows stand beside the whole log's of the same name.
    for (int row = m_viewRowsFrom; row < m_figures->rowCount(); ++row) {
        // Index among the view's own rows, which are made by the same statisticsRows() as the
        // whole log's and so line up with them. Rows past their end, such as those of the highest
        // MKT, get an empty text. setItem() deletes the item it replaces.
        const int k = row - m_viewRowsFrom;
        m_figures->setItem(row, 2, new QTableWidgetItem(k < int(rows.size()) ? rows[size_t(k)].second
                                                                               : QString()));
    }
    // The new texts may wrap to more or fewer lines than the old ones, so the heights are fitted
    // again at each change of view.
    m_figures->resizeRowsToContents();
}

} // namespace orvandel::app
