// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the MIME type that the freedesktop.org database of XDG_DATA_DIRS gives each file by its
// content alone, one per line: the install test checks our magic with it.
#include <QCoreApplication>
#include <QMimeDatabase>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QMimeDatabase database;
    for (const QString &path : app.arguments().mid(1))
        std::printf("%s\n", qPrintable(database.mimeTypeForFile(path, QMimeDatabase::MatchContent).name()));
    return 0;
}
