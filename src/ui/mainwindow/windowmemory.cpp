// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/windowmemory.h"

#include <QSettings>
#include <QWidget>

namespace vtm {

namespace {

const QString kKey = QStringLiteral("Hauptfenster/Geometrie");

QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vignettarium"),
                     QStringLiteral("Vignettarium"));
}

} // namespace

bool restoreWindowGeometry(QWidget &window)
{
    const QByteArray stored = userSettings().value(kKey).toByteArray();
    // Qt puts a window that would lie off every screen back onto one.
    return !stored.isEmpty() && window.restoreGeometry(stored);
}

void storeWindowGeometry(const QWidget &window)
{
    QSettings settings = userSettings();
    settings.setValue(kKey, window.saveGeometry());
}

QSize mainWindowMinimum(const QSize &content, const QRect &available)
{
    if (available.isEmpty())
        return content;
    return content.boundedTo(available.size());
}

} // namespace vtm
