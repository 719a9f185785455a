/*
 * Checks how a window's place and size are kept between runs. save writes four edges in twips as
 * text in the locale's form, with the scale they were measured at if one is given; restore reads
 * them back, putting a default in place of each value it cannot use. origin then tells whether a
 * placement is a first start, stored, or stored at another scale, and keptOnScreen uses that to
 * decide how far a window in pixels may be moved or shrunk. The last step is pure geometry on
 * rectangles handed in, so those tests need no real screen.
 */
#include "app/windowplacement.h"

#include "tests/support/qtprinters.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace orvandel::app {
namespace {

using Edge = WindowPlacement::Edge;

class WindowPlacementTest : public ::testing::Test
{
protected:
    // Declared before m_store, whose path comes from it. Members go in reverse order, so the
    // settings can still write their file before the folder is removed.
    QTemporaryDir m_dir;
    QSettings m_store{m_dir.filePath(QStringLiteral("Orvandel.conf")), QSettings::IniFormat};
    const QLocale m_english{QLocale::English, QLocale::UnitedStates};
    const QLocale m_german{QLocale::German, QLocale::Germany};

    // Writes the texts as given, past save(), so a test can store what save() would never write.
    void store(const QString &left, const QString &top, const QString &width, const QString &height)
    {
        m_store.setValue(QStringLiteral("Settings/MainLeft"), left);
        m_store.setValue(QStringLiteral("Settings/MainTop"), top);
        m_store.setValue(QStringLiteral("Settings/MainWidth"), width);
        m_store.setValue(QStringLiteral("Settings/MainHeight"), height);
    }

    QString stored(const char *key) const
    {
        // A missing key gives an empty string, which no expected text equals.
        return m_store.value(QStringLiteral("Settings/") + QLatin1String(key)).toString();
    }
};

TEST_F(WindowPlacementTest, NothingStoredGivesTheDefaultsAndWritesNothing)
{
    const PlacementTwips placement = WindowPlacement(m_store, m_english).restore();

    EXPECT_EQ(placement, (PlacementTwips{1000, 1000, 6500, 6500}));
    // Reading must not write the defaults back: with an edge stored, the next start would no
    // longer count as the first.
    EXPECT_TRUE(m_store.allKeys().isEmpty());
}

TEST_F(WindowPlacementTest, ValuesAreHandedOverOneByOneInTheirOrder)
{
    // Four different values, so that two edges swapped or handed over out of order show up.
    store(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"));
    std::vector<std::pair<Edge, float>> applied;

    WindowPlacement(m_store, m_english).restore([&](Edge edge, float value) {
        applied.emplace_back(edge, value);
    });

    const std::vector<std::pair<Edge, float>> expected = {
        {Edge::Left, 1}, {Edge::Top, 2}, {Edge::Width, 3}, {Edge::Height, 4}};
    EXPECT_EQ(applied, expected);
}

TEST_F(WindowPlacementTest, SavesSevenSignificantDigitsInTheLocalesForm)
{
    // Seven digits do not hold every float: 1234567.8 is written as 1234568 and read back as that.
    // Larger values turn to exponent form, so 123456789 comes back as 123456800.
    const struct
    {
        float value;
        bool german;
        const char *text;
        float readBack; // what 7 significant digits keep of the value
    } cases[] = {
        {1005, false, "1005", 1005},
        {6500, false, "6500", 6500}, // no group separator
        {1234567, true, "1234567", 1234567},
        {1000.5f, false, "1000.5", 1000.5f},
        {1000.5f, true, "1000,5", 1000.5f},
        {-150, false, "-150", -150},
        {0.1f, false, "0.1", 0.1f},
        {1234567.8f, false, "1234568", 1234568},
        {123456789.0f, false, "1.234568E+08", 123456800.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        WindowPlacement placement(m_store, c.german ? m_german : m_english);
        // Only the left edge is looked at. The zeros serve as fillers, and as width and height
        // they would be restored as defaults.
        placement.save({c.value, 0, 0, 0});
        EXPECT_EQ(stored("MainLeft"), QLatin1String(c.text));
        EXPECT_EQ(placement.restore().left, c.readBack);
    }
}

TEST_F(WindowPlacementTest, SavesEachEdgeUnderItsKey)
{
    WindowPlacement(m_store, m_english).save({15, 30, 4500, 6000});

    EXPECT_EQ(stored("MainLeft"), QStringLiteral("15"));
    EXPECT_EQ(stored("MainTop"), QStringLiteral("30"));
    EXPECT_EQ(stored("MainWidth"), QStringLiteral("4500"));
    EXPECT_EQ(stored("MainHeight"), QStringLiteral("6000"));
}

TEST_F(WindowPlacementTest, AValueThatIsNoFiniteNumberGivesItsDefaultAndStaysStored)
{
    // "nan" and the infinities have to be turned down although they can be read as floating-point
    // values, and 1e39 because it exceeds the largest float, about 3.4e38. In "1,5.0" the English
    // group separator stands where no group ends.
    const char *unreadable[] = {"abc", "", " ", "12abc", "1,5.0", "nan", "inf", "-inf", "1e39"};
    for (const char *text : unreadable) {
        for (const Edge edge : {Edge::Left, Edge::Top, Edge::Width, Edge::Height}) {
            SCOPED_TRACE(testing::Message() << '"' << text << "\" in " << int(edge));
            // None of these four equals its default, so a fallback can be told from a value that
            // was read.
            store(QStringLiteral("150"), QStringLiteral("300"), QStringLiteral("4500"),
                  QStringLiteral("6000"));
            m_store.setValue(WindowPlacement::keyOf(edge), QLatin1String(text));

            // One bad value costs only its own edge; the other three keep what is stored.
            PlacementTwips expected{150, 300, 4500, 6000};
            switch (edge) {
            case Edge::Left:
                expected.left = 1000;
                break;
            case Edge::Top:
                expected.top = 1000;
                break;
            case Edge::Width:
                expected.width = 6500;
                break;
            case Edge::Height:
                expected.height = 6500;
                break;
            }
            EXPECT_EQ(WindowPlacement(m_store, m_english).restore(), expected);
            EXPECT_EQ(m_store.value(WindowPlacement::keyOf(edge)).toString(), QLatin1String(text));
        }
    }
}

TEST_F(WindowPlacementTest, AValueNoWindowCanTakeGivesItsDefault)
{
    // A window reaches 16777215 pixels of 15 twips, 251658225 twips, at most.
    const struct
    {
        Edge edge;
        const char *text;
        float restored;
    } cases[] = {
        {Edge::Left, "-1500", -1500}, // on a screen left of the primary one
        {Edge::Top, "-251658000", -251658000},
        {Edge::Left, "251658240", 1000}, // a pixel farther than a window reaches
        {Edge::Top, "-1e30", 1000},
        {Edge::Width, "251658000", 251658000},
        {Edge::Width, "251658240", 6500},
        {Edge::Height, "3e38", 6500},
        {Edge::Width, "-4500", 6500},
        {Edge::Height, "0", 6500},
        {Edge::Height, "-0", 6500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " for " << int(c.edge));
        // Leaves only the edge under test in the store, without the one from the case before.
        m_store.clear();
        m_store.setValue(WindowPlacement::keyOf(c.edge), QLatin1String(c.text));
        // No case expects 0, so a callback that never gets this edge fails the comparison.
        float restored = 0;
        WindowPlacement(m_store, m_english).restore([&](Edge edge, float value) {
            if (edge == c.edge)
                restored = value;
        });
        EXPECT_EQ(restored, c.restored);
        EXPECT_EQ(m_store.value(WindowPlacement::keyOf(c.edge)).toString(), QLatin1String(c.text));
    }
}

TEST_F(WindowPlacementTest, ReadsByTheLocalesDecimalSeparator)
{
    // The exponent form has to be readable too, since save() uses it for large values; 6e3 is
    // 6000.
    store(QStringLiteral("1000,5"), QStringLiteral("-15"), QStringLiteral("4500"),
          QStringLiteral("6e3"));
    EXPECT_EQ(WindowPlacement(m_store, m_german).restore(), (PlacementTwips{1000.5f, -15, 4500, 6000}));
    // The same text under a locale whose separator is a point is no number.
    EXPECT_EQ(WindowPlacement(m_store, m_english).restore().left, 1000.0f);
}

TEST(WindowPlacementScreens, AWindowWhoseTitleBarCannotBeGrabbedMovesToThePrimaryScreen)
{
    // A panel along the bottom of the primary screen; a second screen right of it.
    const QRect primaryAvailable(0, 0, 1920, 1040);
    const QRect rightAvailable(1920, 0, 1280, 1024);
    const QList<QRect> availableAreas{primaryAvailable, rightAvailable};
    // A window stays if the top line of its title bar is on a screen with at least 48 pixels of
    // its width, or all of it when it is narrower. At -385 a width of 433 leaves 48 pixels and
    // stays, at -386 it leaves 47 and moves. The new place is 67, which is 1000 twips at 15 a
    // pixel, or less where the window would not fit: 1900 wide on 1920 starts at 20. What is
    // larger than the screen is cut to it.
    const struct
    {
        const char *what;
        QRect outer;
        QRect expected;
    } cases[] = {
        {"on the primary screen", {67, 67, 433, 433}, {67, 67, 433, 433}},
        {"on the second screen", {2500, 300, 433, 433}, {2500, 300, 433, 433}},
        {"across both screens", {1800, 100, 400, 300}, {1800, 100, 400, 300}},
        {"48 pixels of its title bar on a screen", {-385, 500, 433, 433}, {-385, 500, 433, 433}},
        {"47 pixels of its title bar on a screen", {-386, 500, 433, 433}, {67, 67, 433, 433}},
        {"its title bar at the bottom of a screen", {100, 1039, 400, 300}, {100, 1039, 400, 300}},
        {"its title bar behind the panel", {100, 1040, 400, 300}, {67, 67, 400, 300}},
        {"its title bar far above every screen, its bottom on one", {100, -369, 400, 600},
         {67, 67, 400, 600}},
        {"its title bar one pixel above the screen", {100, -1, 400, 300}, {67, 67, 400, 300}},
        {"where a removed screen stood", {3300, 200, 500, 400}, {67, 67, 500, 400}},
        {"left of every screen", {-2000, 100, 400, 300}, {67, 67, 400, 300}},
        {"below every screen", {100, 1100, 400, 300}, {67, 67, 400, 300}},
        {"too large for the primary screen", {5000, 0, 2500, 1500}, {0, 0, 1920, 1040}},
        {"too wide to keep its place", {5000, 0, 1900, 300}, {20, 67, 1900, 300}},
        {"wider than the screen, its title bar reaching from far left across it",
         {-20388, 500, 167733, 433}, {0, 500, 1920, 433}},
        {"narrower than a grip, all of it on a screen", {1900, 10, 20, 20}, {1900, 10, 20, 20}},
        {"of no size, on a screen", {10, 10, 0, 0}, {10, 10, 0, 0}},
        {"of no size, off screen", {-500, -500, 0, 0}, {67, 67, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WindowPlacement::keptOnScreen(c.outer, availableAreas, primaryAvailable), c.expected);
    }
}

TEST(WindowPlacementScreens, NoWindowIsLargerThanItsScreenNorOutsideItAtItsFirstPlace)
{
    using Origin = WindowPlacement::Origin;
    // 1600 x 1000 with a panel at the bottom; the same at a scale factor of 2;
    // a second screen right of the first.
    const QRect large(0, 0, 1600, 970);
    const QRect scaled(0, 0, 800, 485);
    const QRect second(1600, 0, 1280, 1024);
    // The origin sets how strict the rule is. A first start and a placement from another scale
    // have to lie wholly on the screen: 1021 + 856 passes 1600, so the left edge becomes 1600 -
    // 856 = 744. A stored one may hang over the edge and is only cut to the screen's size. From
    // -3000, a width cut to 1600 would end at -1400, off the screen, so that window also moves to
    // 0.
    const struct
    {
        const char *what;
        QRect area;
        Origin origin;
        QRect outer;
        QRect expected;
    } cases[] = {
        {"first start fits", large, Origin::FirstStart, {67, 67, 433, 433}, {67, 67, 433, 433}},
        {"the chart's first place past the right edge (144 dpi)", large, Origin::FirstStart,
         {1021, 100, 856, 856}, {744, 100, 856, 856}},
        {"first start past the bottom (scale factor 2)", scaled, Origin::FirstStart,
         {67, 67, 433, 433}, {67, 52, 433, 433}},
        {"first start larger than the screen", scaled, Origin::FirstStart, {67, 67, 900, 600},
         {0, 0, 800, 485}},
        {"stored, larger than the screen: its place stays", large, Origin::Stored,
         {100, 50, 2000, 1200}, {100, 50, 1600, 970}},
        {"stored, partly off the screen, its title bar on it", large, Origin::Stored,
         {1500, 100, 400, 300}, {1500, 100, 400, 300}},
        {"stored on the second screen, larger than it", second, Origin::Stored,
         {1700, 50, 1400, 1100}, {1700, 50, 1280, 1024}},
        {"stored, wider than the screen from far left of it: shrunk onto it", large,
         Origin::Stored, {-3000, 50, 5000, 600}, {0, 50, 1600, 600}},
        {"stored at another scale, partly off the screen: moved onto it", large,
         Origin::StoredAtOtherScale, {1500, 100, 400, 300}, {1200, 100, 400, 300}},
        {"stored at another scale, larger than the screen and below it", large,
         Origin::StoredAtOtherScale, {100, 500, 2000, 1200}, {0, 0, 1600, 970}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The function is not told which screen a case means. For the second screen it gets the
        // same list as for the first and has to find the right one from the window's position, or
        // 1280 x 1024 would not come out as the size.
        const QList<QRect> areas =
                c.area == scaled ? QList<QRect>{scaled} : QList<QRect>{large, second};
        EXPECT_EQ(WindowPlacement::keptOnScreen(c.outer, areas, areas.front(), {},
                                                WindowPlacement::Window::Main, c.origin),
                  c.expected);
    }
}

TEST_F(WindowPlacementTest, TheFirstStartIsToldFromAStoredPlacement)
{
    EXPECT_EQ(WindowPlacement(m_store).origin(), WindowPlacement::Origin::FirstStart);
    // A key of the chart says nothing about the main window. For the chart itself, one stored edge
    // out of four is enough to count as stored.
    m_store.setValue(QStringLiteral("Settings/ChartTop"), QStringLiteral("10"));
    EXPECT_EQ(WindowPlacement(m_store).origin(), WindowPlacement::Origin::FirstStart);
    EXPECT_EQ(WindowPlacement(m_store, QLocale(), WindowPlacement::Window::Chart).origin(),
              WindowPlacement::Origin::Stored);
}

TEST_F(WindowPlacementTest, APlacementKnowsTheScaleItWasSavedAt)
{
    using Origin = WindowPlacement::Origin;
    using Scale = WindowPlacement::Scale;
    // A scale is the twips to a pixel across and down, then the screen's scale factor. A
    // difference in either part makes it another scale.
    const Scale normal{TwipsScale(15, 15), 1};
    const Scale large{TwipsScale(10, 10), 1};
    // The same font on a screen whose pixels are scaled.
    const Scale scaled{TwipsScale(15, 15), 1.5};
    WindowPlacement placement(m_store, m_english);
    // Saved before scales were kept: judged as stored.
    ASSERT_TRUE(placement.save({15, 30, 4500, 6000}));
    // With no scale stored there is nothing to compare, so even a different one gives Stored.
    EXPECT_EQ(placement.origin(large), Origin::Stored);
    ASSERT_TRUE(placement.save({15, 30, 4500, 6000}, normal));
    EXPECT_EQ(stored("MainScale"), QStringLiteral("15 15 1"));
    EXPECT_EQ(placement.origin(normal), Origin::Stored);
    // Small differences have to pass as the same scale, here 0.05 and 0.01 twips; otherwise a
    // slight change in font metrics would move the window.
    EXPECT_EQ(placement.origin(Scale{TwipsScale(15.05, 14.99), 1}), Origin::Stored);
    EXPECT_EQ(placement.origin(large), Origin::StoredAtOtherScale);
    EXPECT_EQ(placement.origin(scaled), Origin::StoredAtOtherScale);
    // Asked without a scale, origin() makes no comparison, though one is stored.
    EXPECT_EQ(placement.origin(), Origin::Stored);
    // The chart's placement has a scale of its own.
    EXPECT_EQ(WindowPlacement(m_store, m_english, WindowPlacement::Window::Chart).origin(large),
              Origin::FirstStart);
    // Written straight to the store, and the existing placement has to notice. A scale that cannot
    // be read counts as none, so the answer goes back to Stored.
    m_store.setValue(WindowPlacement::scaleKeyOf(), QStringLiteral("garbage"));
    EXPECT_EQ(placement.origin(large), Origin::Stored);
}

TEST(WindowPlacementScreens, ThePrimaryScreensAvailableAreaIsWhereItGoes)
{
    // A panel along the left edge: the window opens beside it.
    const QRect available(48, 0, 1232, 1024);
    EXPECT_EQ(WindowPlacement::keptOnScreen({-3000, 0, 400, 300}, {available}, available),
              QRect(48 + 67, 67, 400, 300));
    // At the first start's place as the window's font measures it.
    EXPECT_EQ(WindowPlacement::keptOnScreen({-3000, 0, 400, 300}, {available}, available,
                                            TwipsScale(10, 20)),
              QRect(48 + 100, 50, 400, 300));
    // The chart at its own first place, beside the main window's.
    EXPECT_EQ(WindowPlacement::keptOnScreen({-3000, 0, 400, 300}, {available}, available,
                                            TwipsScale(10, 20), WindowPlacement::Window::Chart),
              QRect(48 + 770, 50, 400, 300));
    // Without any screen known, nothing can be judged: the placement stays.
    EXPECT_EQ(WindowPlacement::keptOnScreen({-3000, 0, 400, 300}, {}, QRect()),
              QRect(-3000, 0, 400, 300));
}

TEST_F(WindowPlacementTest, AFailedSaveSaysWhyAndKeepsNothingBack)
{
    // A file where the store's folder would be: no user, root included, can write there.
    QFile blocker(m_dir.filePath(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSettings unwritable(m_dir.filePath(QStringLiteral("config/Orvandel.conf")), QSettings::IniFormat);
    WindowPlacement placement(unwritable, m_english);

    EXPECT_FALSE(placement.save({15, 30, 4500, 6000}));
    EXPECT_FALSE(placement.errorString().isEmpty());

    // After a save that works the error text has to be empty, so a caller can show errorString()
    // just when save() returns false.
    WindowPlacement writable(m_store, m_english);
    EXPECT_TRUE(writable.save({15, 30, 4500, 6000}));
    EXPECT_TRUE(writable.errorString().isEmpty());
}

} // namespace
} // namespace orvandel::app
