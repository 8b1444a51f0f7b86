#include "converter.h"

#include "picture.h"

#include <QImage>
#include <QImageReader>

namespace vtm {

// Placeholder until the real converter lands: plain QImage path.
ConversionReport convertPicture(const QString &source, const std::vector<ConversionTarget> &targets)
{
    ConversionReport report;
    QImageReader reader(source);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        report.error = QStringLiteral("Die Grafik \"%1\" kann nicht gelesen werden.").arg(source);
        return report;
    }
    report.decoded = true;
    report.sourceSize = image.size();
    for (const ConversionTarget &t : targets) {
        const QSize size = t.sizeFor(report.sourceSize);
        const QImage scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!scaled.save(t.path, "JPEG", t.quality)) {
            report.failedTargets << t.path;
            report.targetErrors
                << QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(t.path);
        }
    }
    return report;
}

} // namespace vtm
