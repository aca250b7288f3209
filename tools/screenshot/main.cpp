// Renders the window to a PNG for the README: quelmaro-screenshot OUT.png
// [--troubleshooting]. Runs under any platform plugin, offscreen included.
#include "Unit1.h"

#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        qWarning("usage: quelmaro-screenshot OUT.png [--troubleshooting]");
        return 2;
    }
    Tfrm frm;
    // The panel opened as a user opens it: the buttons' popup menu item.
    if (args.contains(QStringLiteral("--troubleshooting"))) {
        auto* item = frm.findChild<QAction*>(QStringLiteral("MenuItem1"));
        if (!item) {
            qWarning("quelmaro-screenshot: the window has no troubleshooting menu item");
            return 1;
        }
        item->trigger();
    }
    frm.show();
    int rc = 1;
    // A few ticks so that the enable rules have run, as a user would see it.
    QTimer::singleShot(300, [&] {
        rc = frm.grab().save(args.at(1)) ? 0 : 1;
        QApplication::quit();
    });
    QApplication::exec();
    return rc;
}
