// Stored placement values of every kind, as the window meets them at start:
// it opens, takes each value it can use and the default for each it cannot,
// and its next save writes values that read back as numbers.

#include "messagecatcher.h"
#include "programwindow.h"

#include "app/twips.h"
#include "app/windowplacement.h"

#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

namespace orvandel::hardening {
namespace {

const char *const keys[] = {"Settings/MainLeft", "Settings/MainTop", "Settings/MainWidth",
                            "Settings/MainHeight"};

struct StoredCase
{
    const char *what;
    int key;          // index into keys
    const char *text; // stored for that key; the others hold sound values
    bool german;
    float expectedTwips; // what the edge becomes
};

// Sound values for the other keys.
constexpr float soundTwips[] = {1500, 1200, 5000, 4000};
const char *const soundTexts[] = {"1500", "1200", "5000", "4000"};
constexpr float defaultTwips[] = {1000, 1000, 6500, 6500};

const StoredCase storedCases[] = {
    {"text", 0, "left", false, defaultTwips[0]},
    {"empty", 1, "", false, defaultTwips[1]},
    {"blank", 2, " ", false, defaultTwips[2]},
    {"NaN", 3, "nan", false, defaultTwips[3]},
    {"infinity", 2, "inf", false, defaultTwips[2]},
    {"negative infinity", 0, "-inf", false, defaultTwips[0]},
    {"beyond single precision", 3, "1e39", false, defaultTwips[3]},
    {"wider than any window", 2, "1e30", false, defaultTwips[2]},
    {"just wider than any window", 2, "251658240", false, defaultTwips[2]},
    {"farther out than any window", 0, "-1e12", false, defaultTwips[0]},
    {"negative width", 2, "-5000", false, defaultTwips[2]},
    {"no height", 3, "0", false, defaultTwips[3]},
    {"negative left, as on a screen left of the primary one", 0, "-1500", false, -1500},
    // A negative top would put the title bar above the one screen, out of reach.
    {"top at the screen's edge", 1, "0", false, 0},
    {"German decimal comma read in English", 0, "1500,5", false, defaultTwips[0]},
    {"German decimal comma read in German", 0, "1500,5", true, 1500.5f},
    {"English decimal point read in German", 1, "1200.5", true, defaultTwips[1]},
    // Grouping is the locale's own, so it is read; the program writes none.
    {"digit grouping", 2, "5,000", false, 5000},
    {"exponent", 3, "4e3", false, 4000},
};

class StoredPlacement : public ::testing::TestWithParam<StoredCase>
{
protected:
    void TearDown() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    QTemporaryDir m_dir;
    QSettings m_store{m_dir.filePath(QStringLiteral("Orvandel.conf")), QSettings::IniFormat};
    MessageCatcher m_messages;
};

TEST_P(StoredPlacement, TheWindowOpensWithTheDefaultForABadValueAndSavesSoundOnes)
{
    const StoredCase &c = GetParam();
    const QLocale locale = c.german ? QLocale(QLocale::German, QLocale::Germany)
                                    : QLocale(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(locale);
    for (int key = 0; key < 4; ++key) {
        m_store.setValue(QLatin1String(keys[key]),
                         QLatin1String(key == c.key ? c.text : soundTexts[key]));
    }

    {
        ProgramWindow program(m_store);
        float twips[] = {soundTwips[0], soundTwips[1], soundTwips[2], soundTwips[3]};
        twips[c.key] = c.expectedTwips;
        // In pixels as the window's font measures them.
        const QRect pixels = app::WindowPlacement::toPixels({twips[0], twips[1], twips[2], twips[3]},
                                                            app::TwipsScale::forFont(program.window().font()));
        const int expected[] = {pixels.left(), pixels.top(), pixels.width(), pixels.height()};
        const QRect outer = program.window().frameGeometry();
        const int got[] = {outer.left(), outer.top(), outer.width(), outer.height()};
        for (int key = 0; key < 4; ++key) {
            // The offscreen platform nudges a window that would start left of
            // or above the screen by its 2-pixel frame; a default lies much farther off.
            EXPECT_NEAR(got[key], expected[key], 2) << keys[key];
        }
        EXPECT_TRUE(program.window().isVisible());
        EXPECT_TRUE(m_messages.take().empty());
        program.window().close();
    }

    // Each key now holds a number in the locale that a window can take.
    for (int key = 0; key < 4; ++key) {
        SCOPED_TRACE(keys[key]);
        const QString text = m_store.value(QLatin1String(keys[key])).toString();
        bool ok = false;
        const float value = locale.toFloat(text, &ok);
        EXPECT_TRUE(ok && std::isfinite(value)) << text.toStdString();
        EXPECT_LE(std::abs(value), 16777215.0f * float(app::TwipsScale::designTwipsPerPixel));
        if (key >= 2) {
            EXPECT_GT(value, 0.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Values, StoredPlacement, ::testing::ValuesIn(storedCases),
                         [](const auto &info) {
                             std::string name;
                             for (const char *c = info.param.what; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             }
                             return name;
                         });

} // namespace
} // namespace orvandel::hardening
