// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QString>

#include <atomic>
#include <memory>

namespace vtm {

// Keeps a second run off a gallery folder while one works in it: the window's run and a
// scheduled command-line run would otherwise remove each other's part files as leftovers. The
// lock is a hidden file in the folder that goes with the run; one left by a process that ended
// is taken over.
class GalleryLock {
public:
    static QString fileName() { return QStringLiteral(".vignettarium-lock"); }
    // The German message for a folder another run holds.
    static QString busyMessage(const QString &folder);

    explicit GalleryLock(const QString &folder);
    enum class Result {
        Taken,
        Busy,        // another run holds it
        Unavailable, // the folder takes no lock file (read-only): the run's own writes will tell
    };
    // Takes the lock; with `wait`, waits until the other run is done or `cancel` is set.
    Result take(bool wait, const std::atomic<bool> &cancel);

private:
    std::unique_ptr<QLockFile> m_file;
};

} // namespace vtm
