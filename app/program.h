#pragma once

#include "app/mainwindow.h"

class QSettings;

namespace orvandel::app {

// Where a failure to start is told: always on standard error, for a start
// from a terminal or a launcher that keeps a log, and in a message box too
// where there is a screen someone looks at.
enum class StartReport { StandardErrorOnly, MessageBoxToo };

// The exit code of a program that closed while a download still held the
// adapter (the device stopped answering).
constexpr int kAdapterHeldExitCode = 3;

// Orvandel from start to end: loads the main window, shows it and runs until
// it is closed. When the device-access component cannot be had, says what was
// looked for and where (as `report` says), and ends. Returns the program's
// exit code.
int runProgram(QSettings &settings, const MainWindow::ProviderFactory &createProvider,
               StartReport report = StartReport::MessageBoxToo);

// The report the running platform can give: on one that shows nothing (the
// offscreen and minimal ones), a message box would wait for ever for a click.
StartReport startReportForPlatform();

} // namespace orvandel::app
