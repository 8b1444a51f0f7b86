// SPDX-License-Identifier: GPL-3.0-or-later
// Saves a project and a changed copy of it over one file in turn, forever, until it is killed:
//   vtm_save_loop PROGRAM_FOLDER PROJECT TARGET
// The copy has " neu" added to its title and lacks the last picture. Prints "saved" after each
// save, so that the killing test knows the loop is running.
#include "project/projectfile.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "Aufruf: vtm_save_loop PROGRAMMORDNER PROJEKT ZIEL\n");
        return 1;
    }
    const QString program = args.at(1);
    vtm::Project projects[2];
    QString error;
    projects[0] = vtm::loadProjectFile(args.at(2), program, QString(), &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    projects[0].ProjectFile = args.at(3);
    projects[1] = projects[0];
    projects[1].Settings.txtTitle += QStringLiteral(" neu");
    if (!projects[1].Pictures.isEmpty())
        projects[1].Pictures.removeLast();
    for (unsigned n = 0;; ++n) {
        if (!vtm::saveProject(projects[(n + 1) % 2], program, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::fputs("saved\n", stdout);
        std::fflush(stdout);
    }
}
