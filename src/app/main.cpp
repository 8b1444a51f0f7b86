#include "imaging/imagingsetup.h"
#include "net/secretstore.h"
#include "ui/afterrun/followupdialog.h"
#include "ui/mainwindow/desktopapp.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/projectlifecycle.h"
#include "ui/widgets/germanqt.h"

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    vtm::prepareImaging();
    QApplication::setApplicationName(QStringLiteral("Vignettarium"));
    vtm::useGermanLocale();
    vtm::installGermanQtTexts(app);
    vtm::KeychainSecretStore secrets; // outlives the window and its saves
    vtm::MainWindow window;
    const vtm::DesktopParts parts = vtm::assembleMainWindow(window);
    vtm::connectAfterRunDialogs(window, *parts.generation, secrets);
    parts.lifecycle->setPasswordKeeper(vtm::passwordKeeperFor(secrets));
    parts.lifecycle->startUp(QCoreApplication::arguments(), QDir::currentPath());
    window.show();
    return QApplication::exec();
}
