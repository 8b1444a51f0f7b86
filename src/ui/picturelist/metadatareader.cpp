// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/picturelist/metadatareader.h"

#include "generator/clipsource.h"

namespace vtm {

MetadataReader::MetadataReader(QObject *parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
}

MetadataReader::~MetadataReader()
{
    // cancel() first, so that a delivery still queued finds a stale ticket. waitForDone() then
    // keeps the task, which captures this, from running on past the object.
    cancel();
    m_pool.waitForDone();
}

void MetadataReader::start(const QStringList &paths)
{
    // Each start takes a new ticket. A result that arrives after a newer start or cancel() carries
    // an old ticket and is dropped on delivery.
    const quint64 ticket = ++m_ticket;
    m_running = true;
    m_pool.clear();
    m_pool.start([this, paths, ticket] {
        QList<ReadMetadata> read;
        read.reserve(paths.size());
        for (const QString &path : paths) {
            ReadMetadata r{path, std::nullopt, {}};
            r.metadata = readSourceMetadata(path, &r.error);
            read << std::move(r);
        }
        QMetaObject::invokeMethod(
            this,
            [this, read, ticket] {
                if (ticket != m_ticket)
                    return;
                m_running = false;
                Q_EMIT finished(read);
            },
            Qt::QueuedConnection);
    });
}

void MetadataReader::cancel()
{
    ++m_ticket;
    m_running = false;
    m_pool.clear();
}

} // namespace vtm
