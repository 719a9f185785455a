#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace orvandel::app {

// Shows `text` in a modal message box with an OK button and waits for it to
// be answered. The text is shown as plain text, never as markup: it may
// carry a device's words or a file's name, and a line break in it stays one.
void showPlainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                      const QString &text);

// The same box, shown modal but without waiting: the caller goes on at once
// and hears of the answer through the box's finished(). The box deletes
// itself once answered.
QMessageBox *openPlainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                              const QString &text);

} // namespace orvandel::app
