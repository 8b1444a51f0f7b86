// SPDX-License-Identifier: GPL-3.0-or-later
#include "generationchecks.h"

#include "designtemplate.h"
#include "filehelpers.h"
#include "imaging/convertertrust.h"
#include "project/presentationcheck.h"

namespace vtm {

namespace {

// The path is joined by concatenation and only the role goes through arg, so a path containing %1
// stays intact.
QString missingButton(const QString &path, const char *role)
{
    return QStringLiteral("Die Datei \"") + path +
           QStringLiteral("\" existiert nicht und kann daher nicht als \"%1\"-Button verwendet werden.")
               .arg(QString::fromUtf8(role));
}

// A project names its converter, and a project may come from anyone: only a program that the
// user of this machine confirmed is started.
bool converterAllowed(const PlannedRun &run, Prompter &prompter)
{
    // A program confirmed earlier on this machine, or one listed in the run's allowed converters,
    // passes without any question.
    const QString &program = run.plan.converterProgram;
    if (converterConfirmed(program) || converterListed(program, run.allowedConverters))
        return true;
    // When the run may not ask, an unconfirmed program is refused with an error.
    if (!run.askToConfirmConverter) {
        prompter.error(unconfirmedConverterMessage(program));
        return false;
    }
    // No and Cancel both refuse. Only Yes stores the confirmation, so the same program is not
    // asked about again.
    if (prompter.askYesNoCancel(confirmConverterQuestion(program)) != Prompter::Answer::Yes)
        return false;
    confirmConverter(program);
    return true;
}

} // namespace

// The page offered when the external converter's program file is missing.
QString externalConverterProductPage()
{
    return QStringLiteral("https://www.irfanview.com/");
}

bool generationChecksPass(const PlannedRun &run, Prompter &prompter, DocumentOpener &opener,
                          DecodedText *design)
{
    const GalleryPlan &plan = run.plan;
    const PageSettings &page = plan.page;
    // The window refuses these fields before a run; a project file can still hold them.
    if (!plan.presentationPasses) {
        prompter.error(presentationCheckMessage());
        return false;
    }
    // Each picture's file must exist. An empty list passes this loop and is caught by the check
    // that follows.
    for (const PictureEntry &picture : run.pictures) {
        if (!fileExists(picture.fullPath())) {
            prompter.warning(QStringLiteral("Die Grafik \"%1\" existiert nicht.").arg(picture.fullPath()));
            return false;
        }
    }
    if (run.pictures.isEmpty()) {
        prompter.warning(
            QStringLiteral("Um eine Galerie zu erstellen, muss mindestens eine Grafik ausgewählt sein."));
        return false;
    }
    // The typed folder text is checked as the project holds it.
    if (!folderExists(plan.saveDirText)) {
        prompter.warning(QStringLiteral("Das angegebene Zielverzeichnis existiert nicht."));
        return false;
    }
    if (plan.design.own && !fileExists(plan.design.ownPath)) {
        prompter.warning(QStringLiteral("Die angegebene Designvorlage existiert nicht."));
        return false;
    }
    // A missing converter program stops the run whatever the answer; Yes only opens the product
    // page first.
    if (plan.converter == Converter::External && !fileExists(plan.converterProgram)) {
        const QString question =
            QStringLiteral(
                "Die angegebene IrfanView-Programmdatei existiert nicht. Möglicherweise ist IrfanView "
                "nicht nicht auf Ihrem System installiert. Möchten Sie die IrfanView-Produktseite <") +
            externalConverterProductPage() + QStringLiteral("> nun öffnen?");
        if (prompter.askYesNoCancel(question) == Prompter::Answer::Yes)
            opener.openDocument(externalConverterProductPage());
        return false;
    }
    // Trust is settled only for a program that exists, so no confirmation is stored for a path
    // with no file.
    if (plan.converter == Converter::External && !converterAllowed(run, prompter))
        return false;
    if (plan.baseNameText.isEmpty()) {
        prompter.warning(QStringLiteral("Sie müssen einen Basisnamen für Ihre Galerie festlegen."));
        return false;
    }
    if (plan.prefixText.isEmpty()) {
        prompter.warning(QStringLiteral("Sie müssen einen Präfix für die Vorschaubilder festlegen."));
        return false;
    }
    // The three buttons in order previous, next, index, each with its German role name for the
    // message. Only a button that is used needs its file.
    const struct {
        const SharedImage &image;
        const char *role;
    } buttons[] = {{page.previousButton, "Vorheriges Bild"},
                   {page.nextButton, "Nächstes Bild"},
                   {page.indexButton, "Zurück zur Übersicht"}};
    for (const auto &button : buttons) {
        if (button.image.used && !fileExists(button.image.path)) {
            prompter.warning(missingButton(button.image.path, button.role));
            return false;
        }
    }
    // The template is read once here and handed back through design, so the run reuses this text.
    // A template over the size limit stops the run before its content is checked.
    const QString designPath = designTemplatePath(plan.design, run.programFolder);
    bool tooLarge = false;
    DecodedText text = readDesignTemplate(designPath, &tooLarge);
    if (tooLarge) {
        prompter.warning(designTooLargeMessage(designPath));
        return false;
    }
    // For a file that is not a design template, Yes opens the help page in the program folder;
    // either way the run stops.
    if (!isDesignTemplate(text.text)) {
        if (prompter.askYesNoCancel(invalidTemplateQuestion()) == Prompter::Answer::Yes)
            opener.openDocument(run.programFolder + QLatin1String("/help/index.html"));
        return false;
    }
    // A used background with an empty path passes; only a named picture must exist.
    if (page.background.used && !page.background.path.isEmpty() && !fileExists(page.background.path)) {
        prompter.warning(QStringLiteral("Die angegebene Hintergrundgrafik existiert nicht."));
        return false;
    }
    *design = std::move(text);
    return true;
}

} // namespace vtm
