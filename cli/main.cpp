#include "cli/exportcommand.h"
#include "cli/interruptwatcher.h"
#include "cli/reportrequest.h"
#include "platform/devicecomponentloader.h"
#include "stats/limitssettings.h"

#include <QFile>
#include <QGuiApplication>
#include <QSettings>

#include <cstdio>
#include <memory>

#if defined(Q_OS_WIN)
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

int main(int argc, char *argv[])
{
    // Only the report draws, and drawing text needs the GUI's fonts; it is
    // drawn off screen, so no display is needed.
    std::unique_ptr<QCoreApplication> application;
    if (orvandel::cli::asksForReport(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Orvandel"));
    QCoreApplication::setApplicationName(QStringLiteral("orvandel-export"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANDEL_VERSION));
    orvandel::cli::InterruptWatcher interrupts;

    // Unbuffered: the command writes in large chunks of its own.
    QFile output;
    QFile errors;
    QFile input;
    output.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered);
    errors.open(fileno(stderr), QIODevice::WriteOnly | QIODevice::Unbuffered);
    input.open(fileno(stdin), QIODevice::ReadOnly);

    // The limits the window keeps, in its settings.
    QSettings settings(QStringLiteral("Orvandel"), QStringLiteral("Orvandel"));
    return orvandel::cli::runExportProgram(
            QCoreApplication::arguments(),
            [] { return orvandel::platform::DeviceComponentLoader().createProvider(); },
            {output, errors, isatty(fileno(stderr)) != 0, &input}, &interrupts,
            orvandel::stats::LimitsSettings(settings).read());
}
