// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicfile.h"

#include <QSaveFile>

namespace vtm {

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *reason)
{
    QSaveFile file(path);
    const auto fail = [&] {
        if (reason)
            *reason = file.errorString();
        return false;
    };
    // Unbuffered: a buffered write that fails at commit (disk full) can leave an empty file in
    // place, and a write that stops short lets the next one report the system's reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail();
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const bool failed = fail();
            file.cancelWriting();
            return failed;
        }
        done += qsizetype(n);
    }
    if (!file.commit())
        return fail();
    return true;
}

} // namespace vtm
