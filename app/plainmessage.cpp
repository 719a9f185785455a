#include "plainmessage.h"

namespace orvandel::app {

void showPlainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                      const QString &text)
{
    QMessageBox box(icon, title, QString(), QMessageBox::Ok, parent);
    // Set before the text: a box guesses markup from the text it is given.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.exec();
}

} // namespace orvandel::app
