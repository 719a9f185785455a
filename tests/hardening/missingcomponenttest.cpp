// The built program, started on its own from a folder without a usable
// device component: it says what it looked for and where, and ends.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace orvandel::hardening {
namespace {

// The install steps give their file this name, which the expected reports spell out in full.
const QString moduleName = QStringLiteral("liborvandel-devicesim.so");

struct StartCase
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    std::string name;
    // Puts what there is of a component into the installation at `root`.
    std::function<void(const QDir &root)> install;
    QStringList said; // fragments of the report, with {root} for the folder
};

// GoogleTest finds this through the argument's namespace and prints the name instead of the bytes
// of the struct.
void PrintTo(const StartCase &c, std::ostream *out)
{
    *out << c.name;
}

const StartCase startCases[] = {
    {"NoModuleAnywhere", [](const QDir &) {},
     {QStringLiteral("The device-access component could not be loaded."),
      QStringLiteral("{root}/bin/liborvandel-devicesim.so: not found"),
      QStringLiteral("{root}/lib/orvandel/liborvandel-devicesim.so: not found")}},
    {"ModuleThatIsNoLibrary",
     [](const QDir &root) {
         // Creates lib as well as lib/orvandel; opening a file for writing creates no folders.
         ASSERT_TRUE(root.mkpath(QStringLiteral("lib/orvandel")));
         QFile file(root.filePath(QStringLiteral("lib/orvandel/")) + moduleName);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         // The loader rejects this content in its own words, so the expected fragment stops after
         // the colon. The file is flushed and closed when the lambda returns, before the program
         // starts.
         file.write("not a library");
     },
     {QStringLiteral("{root}/bin/liborvandel-devicesim.so: not found"),
      QStringLiteral("{root}/lib/orvandel/liborvandel-devicesim.so: ")}},
    {"ModuleThatGivesNoProvider",
     [](const QDir &root) {
         ASSERT_TRUE(root.mkpath(QStringLiteral("lib/orvandel")));
         // A real, loadable module whose createProvider() returns null, so this case gets past
         // loading and fails one step later than the others.
         ASSERT_TRUE(QFile::copy(QStringLiteral(NOPROVIDER_MODULE),
                                 root.filePath(QStringLiteral("lib/orvandel/")) + moduleName));
     },
     {QStringLiteral("The device-access component {root}/lib/orvandel/liborvandel-devicesim.so "
                     "was loaded but gave no provider.")}},
};

class MissingComponent : public ::testing::TestWithParam<StartCase>
{
};

TEST_P(MissingComponent, TheProgramSaysWhatItLookedForAndWhereThenEnds)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("bin")));
    const QString program = dir.filePath(QStringLiteral("bin/orvandel"));
    // The program runs from a copy so that its own folder is the temporary bin, which never holds
    // a module here; started in place, it could find one next to it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVANDEL_PROGRAM), program));
    GetParam().install(dir);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Together with XDG_CONFIG_HOME this keeps the program's settings inside the temporary folder,
    // where the last check looks for them.
    environment.insert(QStringLiteral("HOME"), root.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    process.setProcessEnvironment(environment);
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted());
    if (!process.waitForFinished(60000)) {
        // Killed and then waited for, so that the process is gone and its remaining output can be
        // read for the failure message.
        process.kill();
        process.waitForFinished();
        FAIL() << "the program did not end; it wrote:\n" << process.readAllStandardError().toStdString();
    }

    // Checked besides the exit code, which means nothing after a crash.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(process.readAllStandardError());
    for (const QString &fragment : GetParam().said) {
        QString expected = fragment;
        // With a folder /tmp/x, "{root}/bin/liborvandel-devicesim.so: not found" becomes
        // "/tmp/x/bin/liborvandel-devicesim.so: not found".
        expected.replace(QStringLiteral("{root}"), QDir::cleanPath(dir.absolutePath()));
        EXPECT_TRUE(said.contains(expected))
            << "expected: " << expected.toStdString() << "\nthe program said:\n" << said.toStdString();
    }
    // A sanitizer that found something would end the program with 1 too.
    EXPECT_FALSE(said.contains(QStringLiteral("Sanitizer"))) << said.toStdString();
    // Nothing was shown, so no placement was saved.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("config/Orvandel/Orvandel.conf"))));
}

INSTANTIATE_TEST_SUITE_P(Installations, MissingComponent, ::testing::ValuesIn(startCases),
                         [](const auto &info) { return info.param.name; });

} // namespace
} // namespace orvandel::hardening
