#include "ui/desktopapp.h"
#include "ui/mainwindow.h"
#include "ui/projectlifecycle.h"

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vignettarium"));
    vtm::MainWindow window;
    const vtm::DesktopParts parts = vtm::assembleMainWindow(window);
    parts.lifecycle->startUp(QCoreApplication::arguments(), QDir::currentPath());
    window.show();
    return QApplication::exec();
}
