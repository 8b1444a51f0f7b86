// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"
#include "net/secretstore.h"
#include "process/prepareprocess.h"
#include "ui/afterrun/followupdialog.h"
#include "ui/mainwindow/desktopapp.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/projectlifecycle.h"
#include "ui/widgets/germanqt.h"

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    // Answered from the raw argv before QApplication exists, so help and version need no display.
    if (const std::optional<int> answered = vtm::answerInformationOptions(raw))
        return *answered;
    QApplication app(argc, argv);
    // Read from QApplication's list after it took its own options; on a fault projectArguments has
    // already named the option, so this only exits with 1.
    const std::optional<QStringList> arguments = vtm::projectArguments(QCoreApplication::arguments());
    if (!arguments)
        return 1;
    vtm::prepareProcess();
    QApplication::setApplicationName(QStringLiteral("Vignettarium"));
    vtm::useGermanLocale();
    vtm::installGermanQtTexts(app);
    vtm::KeychainSecretStore secrets; // outlives the window and its saves
    vtm::MainWindow window;
    const vtm::DesktopParts parts = vtm::assembleMainWindow(window);
    vtm::connectAfterRunDialogs(window, *parts.generation, secrets);
    parts.lifecycle->setPasswordKeeper(vtm::passwordKeeperFor(secrets));
    // The start-up gets the checked arguments and the current folder before the window is shown.
    parts.lifecycle->startUp(*arguments, QDir::currentPath());
    window.show();
    return QApplication::exec();
}
