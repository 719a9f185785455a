#include "program.h"

#include "app/plainmessage.h"
#include "platform/deviceaccesserror.h"

#include <QApplication>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace orvandel::app {

namespace {

int reportStartFailure(const QString &reason, StartReport report)
{
    const QString text = QApplication::translate("Program", "%1\n\nOrvandel cannot run without it "
                                                            "and will now close.")
                             .arg(reason);
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
    if (report == StartReport::MessageBoxToo)
        showPlainMessage(nullptr, QMessageBox::Critical, MainWindow::title(), text);
    return 1;
}

} // namespace

int runProgram(QSettings &settings, const MainWindow::ProviderFactory &createProvider,
               StartReport report)
{
    MainWindow window(settings);
    try {
        window.load(createProvider);
    } catch (const platform::DeviceAccessError &error) {
        return reportStartFailure(error.message(), report);
    } catch (const std::exception &error) {
        return reportStartFailure(QString::fromLocal8Bit(error.what()), report);
    }
    // The first press would have nothing to download with.
    if (!window.accessProvider()) {
        return reportStartFailure(
            QApplication::translate("Program", "The device-access component gave no provider."),
            report);
    }
    window.show();
    const int exitCode = QApplication::exec();
    // A loop ended by a quit rather than by closing the window.
    window.endRunAtExit();
    if (window.leftRunBehind()) {
        // A worker is still inside a call of the device-access component.
        // Ending the usual way would tear down what that call may still
        // touch, so the program ends here, its settings written first.
        settings.sync();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(kAdapterHeldExitCode);
    }
    return exitCode;
}

StartReport startReportForPlatform()
{
    const QString platform = QGuiApplication::platformName();
    return platform == u"offscreen" || platform == u"minimal" ? StartReport::StandardErrorOnly
                                                              : StartReport::MessageBoxToo;
}

} // namespace orvandel::app
