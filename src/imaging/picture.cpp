#include "picture.h"

#include <QImageReader>

namespace vtm {

std::optional<QSize> probePictureSize(const QString &path, QString *error)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid()) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" ist keine lesbare Grafik.").arg(path);
        return std::nullopt;
    }
    return size;
}

} // namespace vtm
