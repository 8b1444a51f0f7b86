// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>

#include <functional>

namespace vtm {

// Decodes the preview of one picture off the window's thread, already reduced to the size it is
// shown at, so that a 20-megapixel photo never stalls the window. Only the newest request counts.
class PreviewLoader : public QObject {
    Q_OBJECT
public:
    explicit PreviewLoader(QObject *parent = nullptr);
    ~PreviewLoader() override;

    // The picture fitted into `box`.
    void request(const QString &path, QSize box);
    // Forgets the pending request: its result will not be delivered.
    void cancel();

    // Reads the picture through the imaging module, upright (EXIF orientation applied), at its
    // fitted preview size.
    // A null image when the file cannot be read.
    static QImage loadPreview(const QString &path, QSize box, QSize *upright = nullptr);
    // The same at the size `fit` gives for the picture's upright size (the list's icons).
    static QImage loadFitted(const QString &path, const std::function<QSize(QSize upright)> &fit,
                             QSize *upright = nullptr);

Q_SIGNALS:
    // `upright` is the picture's own size, turned upright.
    void loaded(const QImage &image, QSize upright);
    void failed();

private:
    QThreadPool m_pool;
    quint64 m_ticket = 0;
};

} // namespace vtm
