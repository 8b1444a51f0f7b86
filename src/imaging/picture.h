#pragma once

#include <QSize>
#include <QString>

#include <optional>

namespace vtm {

// Width and height of the picture in a file, read from its header without decoding pixels,
// upright (EXIF orientation applied). The format is found from the content, not the name.
// Empty with a German reason in `error` when the file is not a readable picture.
std::optional<QSize> probePictureSize(const QString &path, QString *error = nullptr);

} // namespace vtm
