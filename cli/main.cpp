#include "cli/exportcommand.h"
#include "cli/interruptwatcher.h"
#include "platform/devicecomponentloader.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#if defined(Q_OS_WIN)
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvandel"));
    QCoreApplication::setApplicationName(QStringLiteral("orvandel-export"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANDEL_VERSION));
    orvandel::cli::InterruptWatcher interrupts;

    // Unbuffered: the command writes in large chunks of its own.
    QFile output;
    QFile errors;
    output.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered);
    errors.open(fileno(stderr), QIODevice::WriteOnly | QIODevice::Unbuffered);

    return orvandel::cli::runExportProgram(
            QCoreApplication::arguments(),
            [] { return orvandel::platform::DeviceComponentLoader().createProvider(); },
            {output, errors, isatty(fileno(stderr)) != 0}, &interrupts);
}
