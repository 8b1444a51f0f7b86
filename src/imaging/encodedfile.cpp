// SPDX-License-Identifier: GPL-3.0-or-later
#include "encodedfile.h"

#include "writegate.h"

#include <QSaveFile>

namespace vtm {

bool saveEncodedFile(const QString &path, std::initializer_list<QByteArrayView> parts, QString *reason)
{
    const auto gate = enterWriteGate();
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    const auto fail = [&] {
        if (reason)
            *reason = file.errorString();
        return false;
    };
    // Unbuffered: a buffered write that fails at commit (disk full) can leave an empty file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail();
    for (const QByteArrayView part : parts) {
        for (qint64 done = 0; done < part.size();) {
            const qint64 n = file.write(part.data() + done, part.size() - done);
            if (n <= 0) {
                fail(); // cancelWriting() replaces the reason
                file.cancelWriting();
                return false;
            }
            done += n;
        }
    }
    return file.commit() || fail();
}

} // namespace vtm
