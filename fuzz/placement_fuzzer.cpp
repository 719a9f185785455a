// Stored window placements: four texts of any content, read under en_US or
// de_DE rules. Every value restored is one a window can take (the stored
// number itself, or the key's default), the next save writes texts that read
// back as the same values, and placing the window from them is well defined.

#include "app/twips.h"
#include "app/windowplacement.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using orvandel::app::PlacementTwips;
using orvandel::app::WindowPlacement;
using Edge = WindowPlacement::Edge;

// QWIDGETSIZE_MAX pixels of 15 twips: no window is larger, or stands farther out.
constexpr double windowReach = 16777215.0 * 15;

const Edge edges[] = {Edge::Left, Edge::Top, Edge::Width, Edge::Height};

float valueOf(const PlacementTwips &placement, Edge edge)
{
    switch (edge) {
    case Edge::Left:
        return placement.left;
    case Edge::Top:
        return placement.top;
    case Edge::Width:
        return placement.width;
    case Edge::Height:
        break;
    }
    return placement.height;
}

// A store that lives in memory only: the fuzzer writes no file.
QSettings &store()
{
    static QTemporaryDir dir;
    static const QSettings::Format memoryOnly = QSettings::registerFormat(
            QStringLiteral("fuzz"), [](QIODevice &, QSettings::SettingsMap &) { return true; },
            [](QIODevice &, const QSettings::SettingsMap &) { return true; });
    static QSettings settings(dir.filePath(QStringLiteral("placement.fuzz")), memoryOnly);
    return settings;
}

[[noreturn]] void fault(const char *what, Edge edge, const QStringList &texts, const QLocale &locale)
{
    std::fprintf(stderr, "%s: edge %d of [%s] in %s\n", what, int(edge),
                 texts.join(QStringLiteral("|")).toUtf8().constData(), locale.name().toUtf8().constData());
    std::abort();
}

bool canTake(Edge edge, double twips)
{
    if (!std::isfinite(twips) || std::abs(twips) > windowReach)
        return false;
    return edge == Edge::Left || edge == Edge::Top || twips > 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    static const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale &locale = (data[0] & 1) ? german : english;

    // Up to four texts, one a line; missing ones stay unstored.
    const QString all = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QStringList texts = all.split(u'\n');
    QSettings &settings = store();
    settings.clear();
    for (qsizetype i = 0; i < std::min<qsizetype>(texts.size(), 4); ++i)
        settings.setValue(WindowPlacement::keyOf(edges[i]), texts[i]);

    const PlacementTwips defaults = WindowPlacement::defaults();
    WindowPlacement placement(settings, locale);
    const PlacementTwips restored = placement.restore();
    for (qsizetype i = 0; i < 4; ++i) {
        const Edge edge = edges[i];
        const float value = valueOf(restored, edge);
        if (!canTake(edge, value))
            fault("restored a value no window can take", edge, texts, locale);
        bool ok = false;
        const float read = i < texts.size() ? locale.toFloat(texts[i], &ok) : 0.0f;
        const bool usable = ok && canTake(edge, read);
        if (usable && value != read)
            fault("a usable stored value was not restored as it is", edge, texts, locale);
        if (!usable && value != valueOf(defaults, edge))
            fault("an unusable stored value did not give the default", edge, texts, locale);
    }

    // The next save writes texts that read back as the same values.
    placement.save(restored);
    const PlacementTwips again = placement.restore();
    for (const Edge edge : edges) {
        const float before = valueOf(restored, edge);
        const float after = valueOf(again, edge);
        // Seven significant digits keep a float to within one part in 10^6.
        if (!(std::abs(after - before) <= std::abs(before) * 1e-6f))
            fault("a saved value read back as another", edge, texts, locale);
    }

    // Where the window would open, on a 1920 x 1080 screen.
    const QRect outer = WindowPlacement::toPixels(restored, orvandel::app::TwipsScale());
    const QRect screen(0, 0, 1920, 1080);
    const QRect kept = WindowPlacement::keptOnScreen(outer, {QRect(0, 0, 1920, 1040)},
                                                     QRect(0, 0, 1920, 1040));
    const QRect probe(kept.topLeft(), kept.size().expandedTo(QSize(1, 1)));
    if (!screen.intersects(probe))
        fault("a window placed on no screen", Edge::Left, texts, locale);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // QSettings needs an application object for its defaults.
    static QCoreApplication application(*argc, *argv);
    return 0;
}
