#include "generationchecks.h"

#include "designtemplate.h"
#include "filehelpers.h"
#include "imaging/convertertrust.h"
#include "project/presentationcheck.h"

namespace vtm {

namespace {

QString missingButton(const QString &path, const char *role)
{
    return QStringLiteral("Die Datei \"") + path +
           QStringLiteral("\" existiert nicht und kann daher nicht als \"%1\"-Button verwendet werden.")
               .arg(QString::fromUtf8(role));
}

// A project names its converter, and a project may come from anyone: only a program that the
// user of this machine confirmed is started.
bool converterAllowed(const GenerationInput &input, Prompter &prompter)
{
    const QString &program = input.settings.txtIrfanView;
    if (converterConfirmed(program) || converterListed(program, input.allowedConverters))
        return true;
    if (!input.askToConfirmConverter) {
        prompter.error(unconfirmedConverterMessage(program));
        return false;
    }
    if (prompter.askYesNoCancel(confirmConverterQuestion(program)) != Prompter::Answer::Yes)
        return false;
    confirmConverter(program);
    return true;
}

} // namespace

QString externalConverterProductPage()
{
    return QStringLiteral("https://www.irfanview.com/");
}

bool generationChecksPass(const GenerationInput &input, Prompter &prompter, DocumentOpener &opener,
                          DecodedText *design)
{
    const ProjectSettings &s = input.settings;
    // The window refuses these fields before a run; a project file can still hold them.
    if (!presentationCheckPasses(s)) {
        prompter.error(presentationCheckMessage());
        return false;
    }
    for (const PictureEntry &picture : input.pictures) {
        if (!fileExists(picture.fullPath())) {
            prompter.warning(QStringLiteral("Die Grafik \"%1\" existiert nicht.").arg(picture.fullPath()));
            return false;
        }
    }
    if (input.pictures.isEmpty()) {
        prompter.warning(
            QStringLiteral("Um eine Galerie zu erstellen, muss mindestens eine Grafik ausgewählt sein."));
        return false;
    }
    if (!folderExists(s.SaveDir)) {
        prompter.warning(QStringLiteral("Das angegebene Zielverzeichnis existiert nicht."));
        return false;
    }
    if (s.optPattern == 1 && !fileExists(s.txtPattern)) {
        prompter.warning(QStringLiteral("Die angegebene Designvorlage existiert nicht."));
        return false;
    }
    if (s.optGFXConverter == 1 && !fileExists(s.txtIrfanView)) {
        const QString question =
            QStringLiteral(
                "Die angegebene IrfanView-Programmdatei existiert nicht. Möglicherweise ist IrfanView "
                "nicht nicht auf Ihrem System installiert. Möchten Sie die IrfanView-Produktseite <") +
            externalConverterProductPage() + QStringLiteral("> nun öffnen?");
        if (prompter.askYesNoCancel(question) == Prompter::Answer::Yes)
            opener.openDocument(externalConverterProductPage());
        return false;
    }
    if (s.optGFXConverter == 1 && !converterAllowed(input, prompter))
        return false;
    if (s.txtBaseName.isEmpty()) {
        prompter.warning(QStringLiteral("Sie müssen einen Basisnamen für Ihre Galerie festlegen."));
        return false;
    }
    if (s.txtTNPrefix.isEmpty()) {
        prompter.warning(QStringLiteral("Sie müssen einen Präfix für die Vorschaubilder festlegen."));
        return false;
    }
    const struct {
        int on;
        const QString &path;
        const char *role;
    } buttons[] = {{s.chkBtnPrev, s.txtBtnPrev, "Vorheriges Bild"},
                   {s.chkBtnNext, s.txtBtnNext, "Nächstes Bild"},
                   {s.chkBtnIdx, s.txtBtnIdx, "Zurück zur Übersicht"}};
    for (const auto &button : buttons) {
        if (button.on == 1 && !fileExists(button.path)) {
            prompter.warning(missingButton(button.path, button.role));
            return false;
        }
    }
    const QString designPath = designTemplatePath(s, input.programFolder);
    bool tooLarge = false;
    DecodedText text = readDesignTemplate(designPath, &tooLarge);
    if (tooLarge) {
        prompter.warning(designTooLargeMessage(designPath));
        return false;
    }
    if (!isDesignTemplate(text.text)) {
        if (prompter.askYesNoCancel(invalidTemplateQuestion()) == Prompter::Answer::Yes)
            opener.openDocument(input.programFolder + QLatin1String("/help/index.html"));
        return false;
    }
    if (s.optBG == 1 && !s.BGfx.isEmpty() && !fileExists(s.BGfx)) {
        prompter.warning(QStringLiteral("Die angegebene Hintergrundgrafik existiert nicht."));
        return false;
    }
    *design = std::move(text);
    return true;
}

} // namespace vtm
