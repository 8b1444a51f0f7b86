#include "externalconverter.h"

namespace vtm {

// Placeholder until the real external converter lands.
struct ExternalConverter::Private {
    QString program;
};

QStringList externalThumbnailArguments(const ProjectSettings &, const QString &, const QString &, QSize)
{
    return {};
}
QStringList externalOriginalArguments(const ProjectSettings &, const QString &, const QString &)
{
    return {};
}
QString externalCommandLine(const QString &program, const QStringList &arguments)
{
    return (QStringList{program} + arguments).join(QLatin1Char(' '));
}
ExternalConverter::ExternalConverter(QString program) : d(new Private{std::move(program)}) {}
ExternalConverter::~ExternalConverter()
{
    delete d;
}
bool ExternalConverter::start(const QStringList &, const QString &, QString *error)
{
    if (error)
        *error = QStringLiteral("nicht verfügbar");
    return false;
}
bool ExternalConverter::waitForAll(int)
{
    return true;
}
QStringList ExternalConverter::missingOutputs() const
{
    return {};
}

} // namespace vtm
