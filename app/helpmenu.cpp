/*
 * Builds the Help menu and opens a message box for each of its two entries. The menu is appended
 * to the menu bar, so construct this after the other menus to keep it last. The object is a child
 * of the window, which therefore outlives the reference kept to it.
 */
#include "helpmenu.h"

#include "about/legalnotice.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

namespace orvandel::app {

HelpMenu::HelpMenu(QMainWindow &window) : QObject(&window), m_window(window)
{
    QMenu *mnuHelp = window.menuBar()->addMenu(tr("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    QAction *about = mnuHelp->addAction(tr("&About Orvandel"));
    about->setObjectName(QStringLiteral("mnuHelpAbout"));
    // The role, not the text, lets macOS move this entry to the application menu.
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, [this] {
        QMessageBox box(QMessageBox::NoIcon, tr("About Orvandel"), aboutText(), QMessageBox::Ok, &m_window);
        // Plain text: nothing in it is markup.
        box.setTextFormat(Qt::PlainText);
        box.setIconPixmap(m_window.windowIcon().pixmap(64));
        box.exec();
    });
    QAction *aboutQt = mnuHelp->addAction(tr("About &Qt"));
    aboutQt->setObjectName(QStringLiteral("mnuHelpAboutQt"));
    aboutQt->setMenuRole(QAction::AboutQtRole);
    connect(aboutQt, &QAction::triggered, this, [this] { QMessageBox::aboutQt(&m_window); });
}

QString HelpMenu::aboutText()
{
    using about::LegalNotice;
    const QString paragraph = QStringLiteral("\n\n");
    // The licence and the warranty sentence are parted by a single line break, so they read as one
    // paragraph; the other parts have a blank line between them.
    return tr("Orvandel %1").arg(LegalNotice::version()) + paragraph
            + tr("Downloads the temperature log of a Quillometer logger and shows it as a table "
                 "and a chart.")
            + paragraph + LegalNotice::licence() + u'\n' + LegalNotice::noWarranty() + paragraph
            + LegalNotice::builtOn(true);
}

} // namespace orvandel::app
