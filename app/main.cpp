/*
 * Starts the program: names the application, opens its settings and hands these and a factory for
 * the device component to runProgram(), whose result is the exit code.
 */
#include "about/legalnotice.h"
#include "app/program.h"
#include "platform/devicecomponentloader.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Both names, so the placement lands in the user's Orvandel/Orvandel.conf.
    QApplication::setOrganizationName(QStringLiteral("Orvandel"));
    QApplication::setApplicationName(QStringLiteral("Orvandel"));
    QApplication::setApplicationVersion(orvandel::about::LegalNotice::version());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/orvandel/orvandel.svg")));

    // Made after the names are set, as a QSettings without arguments finds its place by them.
    QSettings settings;
    return orvandel::app::runProgram(
        settings, [] { return orvandel::platform::DeviceComponentLoader().createProvider(); },
        orvandel::app::startReportForPlatform());
}
