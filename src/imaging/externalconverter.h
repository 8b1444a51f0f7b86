#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace vtm {

struct ProjectSettings;

// Arguments after the program for a thumbnail: source, "/resample=(w,h)", "/convert=target".
// `sourceSize` is used in percent mode only.
QStringList externalThumbnailArguments(const ProjectSettings &settings, const QString &source,
                                       const QString &target, QSize sourceSize);
// Arguments for a converted original; the output is target + ".jpg".
QStringList externalOriginalArguments(const ProjectSettings &settings, const QString &source,
                                      const QString &target);
// The command line as one text, for messages and tests.
QString externalCommandLine(const QString &program, const QStringList &arguments);

// Starts converter processes without a shell and remembers them, so that a run can wait
// until their pictures are written.
class ExternalConverter {
public:
    explicit ExternalConverter(QString program);
    ~ExternalConverter();
    ExternalConverter(const ExternalConverter &) = delete;
    ExternalConverter &operator=(const ExternalConverter &) = delete;

    // Starts one conversion that should write `outputPath`. False with a German reason when
    // the program could not be started.
    bool start(const QStringList &arguments, const QString &outputPath, QString *error = nullptr);
    // Waits until every started process has ended or `msecs` have passed; true when all ended.
    bool waitForAll(int msecs);
    // Outputs of started conversions that do not exist (yet).
    QStringList missingOutputs() const;

private:
    struct Private;
    Private *d;
};

} // namespace vtm
