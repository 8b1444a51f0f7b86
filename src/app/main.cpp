#include "net/secretstore.h"
#include "ui/jssettingsdialog.h"
#include "ui/mainwindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vignettarium"));
    vtm::keepPasswordsInSecretStore();
    vtm::MainWindow window;
    window.setPopupSettingsHook([&window] { vtm::JsSettingsDialog(window.project(), &window).exec(); });
    window.show();
    return QApplication::exec();
}
