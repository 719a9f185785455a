#include "app/mainwindow.h"

#include "app/twips.h"
#include "log/displaytexts.h"
#include "fakedeviceaccess.h"
#include "tests/support/qtprinters.h"
#include "tests/support/scopeddefaultlocale.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvandel::app {
namespace {

// The application's font for the lifetime of the object.
class ScopedApplicationFont final
{
public:
    explicit ScopedApplicationFont(const QFont &font) { QApplication::setFont(font); }
    ~ScopedApplicationFont() { QApplication::setFont(m_previous); }
    ScopedApplicationFont(const ScopedApplicationFont &) = delete;
    ScopedApplicationFont &operator=(const ScopedApplicationFont &) = delete;

private:
    QFont m_previous = QApplication::font();
};

// How wide the table's delegate wants the cell at `index` to be, all of its text shown.
int cellWidthNeeded(const QTableView &table, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.initFrom(table.viewport());
    option.widget = &table;
    option.font = table.font();
    option.fontMetrics = table.fontMetrics();
    return table.itemDelegate()->sizeHint(option, index).width();
}

// Every text the window shows, in every locale it was tried in and at the
// platform's font and a large one, fits the room the design gives it.
TEST(Layout, EveryTextFitsItsPlaceInEachLocaleAndFont)
{
    QFont large = QApplication::font();
    large.setPointSizeF(14);
    const struct
    {
        const char *what;
        QFont font;
    } fonts[] = {{"the platform's font", QApplication::font()}, {"14 pt", large}};
    const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::German, QLocale::Germany), QLocale::c()};

    for (const auto &f : fonts) {
        const ScopedApplicationFont font(f.font);
        for (const QLocale &locale : locales) {
            SCOPED_TRACE(testing::Message() << f.what << ", " << locale.name().toStdString());
            const testsupport::ScopedDefaultLocale localeInUse(locale);
            QTemporaryDir dir;
            QSettings store(dir.filePath(QStringLiteral("Orvandel.conf")), QSettings::IniFormat);
            // Samples 32767 minutes apart from late 2026 on: every month, both
            // halves of the day, two-digit days and hours; the widest temperature.
            auto bus = std::make_shared<test::FakeBus>();
            // The first sample a minute after the start: 2026-12-28 22:58:58 in Berlin.
            bus->recordingStartMillis = QStringLiteral("1798495078000");
            bus->intervalMinutes = 32767;
            bus->raw.assign(20, 333);
            bus->raw[0] = -1048575; // -65535.9375 degrees
            bus->raw[1] = 1048575;

            MainWindow window(store, [] { return QDateTime(QDate(2026, 12, 28), QTime(22, 58, 58)); });
            window.load([bus] { return std::make_unique<test::FakeProvider>(bus); });
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            auto *button = window.findChild<QPushButton *>(QStringLiteral("GetTemperatureLog"));
            auto *table = window.findChild<QTableView *>(QStringLiteral("grid"));
            ASSERT_NE(button, nullptr);
            ASSERT_NE(table, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isDownloading(); }, 10000));
            ASSERT_EQ(table->model()->rowCount(), 20);

            // The caption in the window's own font, whole.
            EXPECT_EQ(button->font(), window.font());
            EXPECT_LE(button->sizeHint().width(), button->width());
            EXPECT_LE(button->sizeHint().height(), button->height());

            const QHeaderView *header = table->horizontalHeader();
            for (int column = 0; column < 2; ++column) {
                SCOPED_TRACE(column);
                EXPECT_LE(header->sectionSizeHint(column), table->columnWidth(column))
                    << table->model()->headerData(column, Qt::Horizontal).toString().toStdString();
                for (int row = 0; row < table->model()->rowCount(); ++row) {
                    const QModelIndex index = table->model()->index(row, column);
                    EXPECT_LE(cellWidthNeeded(*table, index), table->columnWidth(column))
                        << index.data().toString().toStdString();
                }
            }
            EXPECT_EQ(table->model()->index(0, 1).data().toString(),
                      log::temperatureText(-65535.9375, locale));

            for (const char *name : {"datePanel", "timePanel"}) {
                const auto *panel = window.findChild<QLabel *>(QLatin1String(name));
                ASSERT_NE(panel, nullptr);
                EXPECT_LE(panel->sizeHint().width(), panel->width()) << name;
            }

            // The controls keep their designed places in a client area of the designed size.
            const TwipsScale twips = TwipsScale::forFont(window.font());
            EXPECT_EQ(table->geometry(), twips.toPixels(120, 360, 3975, 2775));
            EXPECT_EQ(button->geometry(), twips.toPixels(360, 0, 1695, 375));
            const QRect client = window.centralWidget()->rect();
            EXPECT_TRUE(client.contains(table->geometry()))
                << testing::PrintToString(client) << testing::PrintToString(table->geometry());
            window.close();
        }
    }
}

} // namespace
} // namespace orvandel::app
