#include "designtemplate.h"

#include "project/placing.h"
#include "project/projectsettings.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTimeZone>

#include <utility>
#include <vector>

namespace vtm {

namespace {

using Replacements = std::vector<std::pair<QString, QString>>;

// Each step replaces every occurrence in what the steps before it left, so a value holding a
// later tag gets that tag filled too.
QString replaceInOrder(QString text, const Replacements &steps)
{
    for (const auto &[tag, value] : steps)
        text.replace(tag, value, Qt::CaseSensitive);
    return text;
}

} // namespace

QString designTemplatePath(const ProjectSettings &settings, const QString &programFolder)
{
    if (settings.optPattern == 1)
        return settings.txtPattern;
    return designPath(programFolder, settings.cboPattern);
}

DecodedText readDesignTemplate(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    return decodeTemplate(bytes);
}

QString invalidTemplateQuestion()
{
    return QStringLiteral("Bei der als Designvorlage gewählten Datei scheint es sich um keine gültige "
                          "Vignettarium-Designvorlage zu handeln. Wenn Sie eigene Vorlagen erstellen "
                          "möchten, so lesen Sie bitte zunächst den entsprechenden Abschnitt in der "
                          "Vignettarium-Hilfedatei.\r\n\r\nSoll die Vignettarium-Hilfedatei nun "
                          "geöffnet werden?");
}

QString removeBlocks(const QString &text, const QString &open, const QString &close)
{
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype nextOpen = text.indexOf(open, pos);
        const qsizetype strayClose = text.indexOf(close, pos);
        if (strayClose >= 0 && (nextOpen < 0 || strayClose < nextOpen)) {
            out += QStringView(text).mid(pos, strayClose - pos);
            pos = strayClose + close.size();
            continue;
        }
        if (nextOpen < 0) {
            out += QStringView(text).mid(pos);
            break;
        }
        out += QStringView(text).mid(pos, nextOpen - pos);
        const qsizetype end = text.indexOf(close, nextOpen + open.size());
        if (end < 0)
            break; // the block runs to the end
        pos = end + close.size();
    }
    return out;
}

QString keepBlocks(const QString &text, const QString &open, const QString &close)
{
    QString out = text;
    out.remove(open, Qt::CaseSensitive);
    out.remove(close, Qt::CaseSensitive);
    return out;
}

QString fontWrap(const QString &font, const QString &value)
{
    if (font.isEmpty())
        return value;
    return QLatin1String("<font face=\"") + font + QLatin1String("\">") + value + QLatin1String("</font>");
}

QString pageDateText()
{
    QDate date = QDate::currentDate();
    bool ok = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").trimmed().toLongLong(&ok);
    if (ok)
        date = QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC).date();
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

namespace {

Replacements backgroundPair(const PageValues &values)
{
    const std::pair<QString, QString> colour{QStringLiteral("<VIGNETTARIUM_BGCOLOR>"),
                                             values.backgroundColour};
    const std::pair<QString, QString> picture{QStringLiteral("<VIGNETTARIUM_BGGFXPATH>"),
                                              values.backgroundAddress};
    if (values.pictureBackground)
        return {picture, colour};
    return {colour, picture};
}

} // namespace

QString fillIndexPage(const QString &templateText, const PageValues &values, const IndexPageParts &parts)
{
    QString text = templateText;
    text.replace(tags::source, parts.table, Qt::CaseSensitive);
    text = removeBlocks(text, tags::subOpen, tags::subClose);
    text = keepBlocks(text, tags::indexOpen, tags::indexClose);
    const QString pageLinks = parts.pageLinks.isEmpty() ? QString() : fontWrap(values.font, parts.pageLinks);
    Replacements steps{
        {QStringLiteral("<VIGNETTARIUM_TEXTCOLOR>"), values.textColour},
        {QStringLiteral("<VIGNETTARIUM_TITLE>"), values.title},
        {QStringLiteral("<VIGNETTARIUM_OPICLINK>"), values.webLink},
        {QStringLiteral("<VIGNETTARIUM_DATE>"), values.date},
        {QStringLiteral("<VIGNETTARIUM_PICDESC>"), QString()},
        {QStringLiteral("<VIGNETTARIUM_SITETITLE>"), fontWrap(values.font, values.title)},
        {QStringLiteral("<VIGNETTARIUM_NAVIGATION>"), pageLinks},
        {QStringLiteral("<VIGNETTARIUM_NAVPREVPIC>"), QString()},
        {QStringLiteral("<VIGNETTARIUM_NAVNEXTPIC>"), QString()},
        {QStringLiteral("<VIGNETTARIUM_NAVINDEX>"), QString()},
        {QStringLiteral("<VIGNETTARIUM_NAVPAGELINKS>"), pageLinks},
    };
    for (auto &step : backgroundPair(values))
        steps.push_back(std::move(step));
    return replaceInOrder(std::move(text), steps);
}

QString fillPicturePage(const QString &templateText, const PageValues &values, const PicturePageParts &parts)
{
    QString text = templateText;
    text.replace(tags::source, parts.block, Qt::CaseSensitive);
    text = removeBlocks(text, tags::indexOpen, tags::indexClose);
    text = keepBlocks(text, tags::subOpen, tags::subClose);
    if (!parts.refreshLine.isEmpty())
        text.replace(QStringLiteral("<head>"), QLatin1String("<head>") + parts.refreshLine,
                     Qt::CaseSensitive);
    Replacements steps{
        {QStringLiteral("<VIGNETTARIUM_TEXTCOLOR>"), values.textColour},
        {QStringLiteral("<VIGNETTARIUM_TITLE>"), values.title},
        {QStringLiteral("<VIGNETTARIUM_OPICLINK>"), values.webLink},
        {QStringLiteral("<VIGNETTARIUM_DATE>"), values.date},
        {QStringLiteral("<VIGNETTARIUM_SITETITLE>"), fontWrap(values.font, values.title)},
        {QStringLiteral("<VIGNETTARIUM_NAVIGATION>"),
         fontWrap(values.font, parts.previous + parts.next + parts.index)},
        {QStringLiteral("<VIGNETTARIUM_NAVPREVPIC>"), fontWrap(values.font, parts.previous)},
        {QStringLiteral("<VIGNETTARIUM_NAVNEXTPIC>"), fontWrap(values.font, parts.next)},
        {QStringLiteral("<VIGNETTARIUM_NAVINDEX>"), fontWrap(values.font, parts.index)},
        {QStringLiteral("<VIGNETTARIUM_NAVPAGELINKS>"), QString()},
        {QStringLiteral("<VIGNETTARIUM_PICDESC>"), parts.description},
    };
    for (auto &step : backgroundPair(values))
        steps.push_back(std::move(step));
    return replaceInOrder(std::move(text), steps);
}

} // namespace vtm
