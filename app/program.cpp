#include "program.h"

#include "platform/deviceaccesserror.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace orvandel::app {

namespace {

int reportStartFailure(const QString &reason)
{
    QMessageBox::critical(nullptr, MainWindow::title(),
                          QApplication::translate("Program", "%1\n\nOrvandel cannot run without it "
                                                             "and will now close.")
                              .arg(reason));
    return 1;
}

} // namespace

int runProgram(QSettings &settings, const MainWindow::ProviderFactory &createProvider)
{
    MainWindow window(settings);
    try {
        window.load(createProvider);
    } catch (const platform::DeviceAccessError &error) {
        return reportStartFailure(error.message());
    } catch (const std::exception &error) {
        return reportStartFailure(QString::fromLocal8Bit(error.what()));
    }
    window.show();
    return QApplication::exec();
}

} // namespace orvandel::app
