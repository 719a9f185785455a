#pragma once

#include "app/mainwindow.h"

class QSettings;

namespace orvandel::app {

// Orvandel from start to end: loads the main window, shows it and runs until
// it is closed. When the device-access component cannot be had, says what was
// looked for and where, and ends. Returns the program's exit code.
int runProgram(QSettings &settings, const MainWindow::ProviderFactory &createProvider);

} // namespace orvandel::app
