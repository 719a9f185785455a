#include "plainmessage.h"

namespace orvandel::app {

namespace {

void setUp(QMessageBox &box, const QString &text)
{
    // Set before the text: a box guesses markup from the text it is given.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
}

} // namespace

void showPlainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                      const QString &text)
{
    QMessageBox box(icon, title, QString(), QMessageBox::Ok, parent);
    setUp(box, text);
    box.exec();
}

QMessageBox *openPlainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                              const QString &text)
{
    auto *box = new QMessageBox(icon, title, QString(), QMessageBox::Ok, parent);
    setUp(*box, text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    return box;
}

} // namespace orvandel::app
