// Bus descriptions that are wrong, as the window meets them: pressing the
// button says which file is wrong and how, the window stays, and once the
// file is put right the next press downloads without a restart.

#include "busfile.h"
#include "loadedcomponent.h"
#include "messagecatcher.h"
#include "processmemory.h"
#include "programwindow.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace orvandel::hardening {
namespace {

// One way to spoil a description and the complaint it must lead to.
struct DescriptionCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits or underscores.
    std::string name;
    // Makes the description at `path` wrong.
    std::function<void(const QString &path)> spoil;
    // Follows the quoted path in the message. It may be just the beginning of what the message
    // goes on to say.
    QString problem; // what the message says about the file
};

// GoogleTest finds this by argument-dependent lookup and prints the name; without it a failing
// case would be shown as raw bytes.
void PrintTo(const DescriptionCase &c, std::ostream *out)
{
    *out << c.name;
}

// Makes a spoiler that replaces the whole file with `json`. The bytes are moved into the lambda,
// which therefore owns them for as long as the case exists.
std::function<void(const QString &)> writing(QByteArray json)
{
    return [json = std::move(json)](const QString &path) {
        QFile file(path);
        // ASSERT_TRUE needs a function returning void and leaves just this lambda, so the test
        // itself would carry on after a failure here.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    };
}

// A logger whose recording has `fields` besides its start.
QByteArray recording(const char *fields, const char *injections = "")
{
    // `fields` continues the recording object after the comma, so it must hold at least one member
    // and no closing brace. `"samples": "many"` gives {"devices": [{"family": 33, "recording":
    // {"startMillis": "1700049600000", "samples": "many"}}], "injections": []}.
    return QByteArrayLiteral(R"({"devices": [{"family": 33, "recording": {"startMillis": "1700049600000", )")
        + fields + "}}], \"injections\": [" + injections + "]}";
}

// Indices in the expected paths count from 0, so samples[1] is the second sample, 4294967296 or
// 2^32. The size 2147483648 is one more than the 2147483647 that the EnormousLog test below gets
// accepted.
const DescriptionCase descriptionCases[] = {
    {"Truncated", writing(R"({"devices": [{"family": 33, "recording": {"startMil)"),
     QStringLiteral("is not valid JSON")},
    {"Empty", writing(""), QStringLiteral("is not valid JSON")},
    {"NotAnObject", writing("[1, 2, 3]"),
     QStringLiteral("is wrong at (top level): expected an object, found an array.")},
    {"DevicesNotAnArray", writing(R"({"devices": {"family": 33}})"),
     QStringLiteral("is wrong at devices: expected an array, found an object.")},
    {"FamilyAsText", writing(R"({"devices": [{"family": "33"}]})"),
     QStringLiteral("is wrong at devices[0].family: expected a whole number from 0 to 255, found the text \"33\".")},
    {"FamilyNegative", writing(R"({"devices": [{"family": -1}]})"),
     QStringLiteral("is wrong at devices[0].family: -1 is out of range")},
    {"SamplesAsText", writing(recording(R"("samples": "many")")),
     QStringLiteral("is wrong at devices[0].recording.samples: expected an array, found the text \"many\".")},
    {"SampleBeyond32Bits", writing(recording(R"("samples": [1, 4294967296])")),
     QStringLiteral("is wrong at devices[0].recording.samples[1]: 4294967296 is out of range")},
    {"NegativeSize",
     writing(recording(R"("generated": {"size": -5, "ramp": {"start": 0}})")),
     QStringLiteral("is wrong at devices[0].recording.generated.size: -5 samples: a size must not be negative.")},
    {"SizeBeyondAnyLog",
     writing(recording(R"("generated": {"size": 2147483648, "ramp": {"start": 0}})")),
     QStringLiteral("is wrong at devices[0].recording.generated.size: 2147483648 samples is more than any log holds")},
    {"EnormousSize",
     writing(recording(R"("generated": {"size": 1e300, "ramp": {"start": 0}})")),
     QStringLiteral("is wrong at devices[0].recording.generated.size: 1e+300 samples is more than any log holds")},
    {"Missing", [](const QString &path) { QFile::remove(path); },
     QStringLiteral("cannot be read: No such file or directory.")},
    {"AFolder",
     [](const QString &path) {
         // The file has to go first, as a folder cannot be made at a path that a file holds.
         QFile::remove(path);
         QDir().mkpath(path);
     },
     QStringLiteral("is not a regular file but a folder.")},
    {"TooLarge",
     [](const QString &path) {
         // Sparse: large by its size, not by the disk it takes.
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
         // 65 * 1024 * 1024 is the 68157440 bytes that the message must state.
         ASSERT_TRUE(file.resize(65 * 1024 * 1024));
     },
     QStringLiteral("is too large: 68157440 bytes")},
};

// Each case gets a fresh fixture. m_dir is declared before m_store because the settings file lives
// inside it, and so it is also removed after the settings are gone.
class WrongDescription : public ::testing::TestWithParam<DescriptionCase>
{
protected:
    QTemporaryDir m_dir;
    QSettings m_store{m_dir.filePath(QStringLiteral("Orvandel.conf")), QSettings::IniFormat};
    MessageCatcher m_messages;
};

TEST_P(WrongDescription, IsNamedWithWhatIsWrongAndCanBePutRight)
{
    const BusFile bus(BusFile::threeSamples());
    // The file starts out good and is spoiled before the button is first pressed, so the window
    // meets the wrong description on its first download.
    GetParam().spoil(bus.path());
    ProgramWindow program(m_store);

    program.getTemperatureLog();
    const std::vector<CaughtMessage> messages = m_messages.take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
    // The two-argument arg() fills both places in one pass, so a percent sign in the path is not
    // taken for a place marker.
    const QString named = QStringLiteral("The bus description \"%1\" %2").arg(bus.path(), GetParam().problem);
    EXPECT_TRUE(messages[0].text.contains(named))
        << "message: " << messages[0].text.toStdString() << "\nexpected in it: " << named.toStdString();
    EXPECT_TRUE(program.window().isVisible());
    EXPECT_TRUE(LoadedComponent::adapterReleased());

    // Clears the folder that the AFolder case leaves, which rewrite() could not open as a file.
    // Where the path is a file or nothing at all, this does nothing.
    QDir(bus.path()).removeRecursively();
    bus.rewrite(BusFile::threeSamples());
    program.getTemperatureLog();
    // Taking the messages earlier emptied the catcher, so what appears here belongs to the second
    // press.
    for (const CaughtMessage &message : m_messages.take())
        ADD_FAILURE() << "after putting the file right: " << message.text.toStdString();
    EXPECT_EQ(program.table().celsius,
              (QStringList{QStringLiteral("21.5"), QStringLiteral("-3"), QStringLiteral("0.5")}));
}

// GoogleTest puts the returned name at the end, as in
// Descriptions/WrongDescription.IsNamedWithWhatIsWrongAndCanBePutRight/Truncated.
INSTANTIATE_TEST_SUITE_P(Descriptions, WrongDescription, ::testing::ValuesIn(descriptionCases),
                         [](const auto &info) { return info.param.name; });

// A log that declares the most samples a log may hold costs nothing until
// its samples are read: neither the component nor the download sets memory
// aside for samples it has not seen.
TEST(EnormousLog, CostsNoMemoryUpFront)
{
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("Orvandel.conf")), QSettings::IniFormat);
    MessageCatcher messages;
    // The injected failure at index 5 ends the download at the sixth sample; otherwise the test
    // would read through two thousand million of them.
    const BusFile bus(recording(R"("generated": {"size": 2147483647, "ramp": {"start": 0}})",
                                R"({"operation": "getAt", "index": 5, "fail": "Checksum error."})"));
    ProgramWindow program(store);
    // Taken once the window exists, so that building it is not counted. A peak can only rise, so
    // the difference is what the download added.
    const qint64 peakBefore = ProcessMemory::peakVirtualKiB();

    program.getTemperatureLog();

    const std::vector<CaughtMessage> shown = messages.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Reading sample 6 failed: Checksum error. (getAt(5))"));
    EXPECT_TRUE(LoadedComponent::adapterReleased());
    // 2^31 samples would take 16 GiB; allow for what the window itself does.
    const qint64 peakAfter = ProcessMemory::peakVirtualKiB();
    // The limit is 256 MiB in KiB. It applies to address space, so memory that is reserved but
    // never touched counts as well.
    EXPECT_LT(peakAfter - peakBefore, 256 * 1024)
        << "the address space peaked at " << peakAfter << " KiB, from " << peakBefore << " KiB";
}

} // namespace
} // namespace orvandel::hardening
