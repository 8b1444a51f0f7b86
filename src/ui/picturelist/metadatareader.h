// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/metadata.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <optional>

namespace vtm {

// What one picture's metadata gave: the metadata, or the German reason it could not be used.
struct ReadMetadata {
    QString path;
    std::optional<PictureMetadata> metadata;
    QString error;
};

// Reads the metadata of many pictures on a worker and says when it is done, so that the window
// neither waits nor reads a file itself. One read at a time; a new one, or cancel(), drops the
// result of the one before.
class MetadataReader : public QObject {
    Q_OBJECT
public:
    explicit MetadataReader(QObject *parent = nullptr);
    ~MetadataReader() override;

    void start(const QStringList &paths);
    void cancel();
    bool running() const { return m_running; }

Q_SIGNALS:
    // One result a path, in the order they were given; on the thread that started the read.
    void finished(const QList<vtm::ReadMetadata> &read);

private:
    QThreadPool m_pool;
    quint64 m_ticket = 0;
    bool m_running = false;
};

} // namespace vtm
