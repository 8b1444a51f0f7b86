#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace vtm {

QString programFolder()
{
    QString folder = qEnvironmentVariable("VIGNETTARIUM_HOME");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    if (folder == QLatin1String("/"))
        return QString();
    return folder;
}

} // namespace vtm
