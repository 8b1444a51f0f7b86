// SPDX-License-Identifier: GPL-3.0-or-later
#include "generatorfixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vtm {
namespace {

using test::GalleryFixture;
using Message = test::ScriptedPrompter::Message;
using test::errorShown;
using test::questionAsked;
using test::warningShown;

// The whole question is compared, including its \r\n line breaks, so any change to the generator's
// wording must be copied here. The "template without source tag", "shipped template missing" and
// Yes-answer cases all expect it.
const QString kTemplateQuestion = QStringLiteral(
    "Bei der als Designvorlage gewählten Datei scheint es sich um keine gültige Vignettarium-Designvorlage "
    "zu "
    "handeln. Wenn Sie eigene Vorlagen erstellen möchten, so lesen Sie bitte zunächst den entsprechenden "
    "Abschnitt in der Vignettarium-Hilfedatei.\r\n\r\nSoll die Vignettarium-Hilfedatei nun geöffnet werden?");

// Expected when optGFXConverter is 1 and the converter path does not name an existing file. The
// Yes test below expects the link it offers to be opened.
const QString kConverterQuestion = QStringLiteral(
    "Die angegebene IrfanView-Programmdatei existiert nicht. Möglicherweise ist IrfanView nicht nicht auf "
    "Ihrem "
    "System installiert. Möchten Sie die IrfanView-Produktseite <https://www.irfanview.com/> nun öffnen?");

// Each row breaks the project in one more way than the row after it would notice, so that the
// message shows which check comes first.
TEST(GenerationChecks, FirstFailingCheckShowsItsMessageAndNothingIsWritten)
{
    // breakIt changes a freshly made fixture. expected takes the fixture as well, because several
    // messages contain its source folder or one of its paths.
    struct Case {
        const char *name;
        std::function<void(GalleryFixture &)> breakIt;
        std::function<Message(const GalleryFixture &)> expected;
    };
    // Used by the second case, which is why that case captures by reference.
    const auto noPictures = [](GalleryFixture &f) { f.input.pictures.clear(); };
    // Each row also breaks something a later row checks, yet only its own message is expected. For
    // example, the first row removes c.jpg and clears the base name, and only the missing-picture
    // warning may appear. So the picture check must run before the base-name check.
    const Case cases[] = {
        {"third picture missing, base name empty",
         [](GalleryFixture &f) {
             // pictures[2] is c.jpg, added by the loop below. Only the file on disk goes, and the
             // list still names it.
             QFile::remove(f.input.pictures[2].fullPath());
             f.input.settings.txtBaseName.clear();
         },
         [](const GalleryFixture &f) {
             // The path in the message is the source folder from f.src() joined with "/c.jpg".
             return warningShown(QStringLiteral("Die Grafik \"") + f.src() +
                                 QStringLiteral("/c.jpg\" existiert nicht."));
         }},
        {"empty list and empty base name",
         [&](GalleryFixture &f) {
             noPictures(f);
             f.input.settings.txtBaseName.clear();
             // A missing target folder is set as well, but the empty-list warning must come first.
             f.input.settings.SaveDir = f.path(QStringLiteral("fehlt"));
         },
         [](const GalleryFixture &) {
             return warningShown(QStringLiteral(
                 "Um eine Galerie zu erstellen, muss mindestens eine Grafik ausgewählt sein."));
         }},
        {"target folder missing",
         [](GalleryFixture &f) {
             // The own-template path is broken too, so the folder check must come before the
             // template check.
             f.input.settings.SaveDir = f.path(QStringLiteral("fehlt"));
             f.input.settings.txtPattern = f.path(QStringLiteral("fehlt.html"));
         },
         [](const GalleryFixture &) {
             return warningShown(QStringLiteral("Das angegebene Zielverzeichnis existiert nicht."));
         }},
        {"target folder is a file",
         [](GalleryFixture &f) { f.input.settings.SaveDir = f.input.pictures[0].fullPath(); },
         [](const GalleryFixture &) {
             // A path that is a file must give the same message as a missing folder, so the check
             // needs a directory and not just an existing path.
             return warningShown(QStringLiteral("Das angegebene Zielverzeichnis existiert nicht."));
         }},
        {"own template missing",
         [](GalleryFixture &f) {
             f.input.settings.txtPattern = f.path(QStringLiteral("fehlt.html"));
             // Choosing the converter here shows that the template check runs before the converter
             // check.
             f.input.settings.optGFXConverter = 1;
         },
         [](const GalleryFixture &) {
             return warningShown(QStringLiteral("Die angegebene Designvorlage existiert nicht."));
         }},
        {"converter missing without thumbnails or conversions",
         [](GalleryFixture &f) {
             // The converter must be checked even with thumbnails and conversions both off. The
             // cleared base name shows that this check comes first.
             f.input.settings.optGFXConverter = 1;
             f.input.settings.txtIrfanView = f.path(QStringLiteral("i_view32.exe"));
             f.input.settings.chkGenThumbnails = 0;
             f.input.settings.chkConvertOPics = 0;
             f.input.settings.txtBaseName.clear();
         },
         [](const GalleryFixture &) { return questionAsked(kConverterQuestion); }},
        {"base name empty",
         [](GalleryFixture &f) {
             // Clearing the prefix as well shows that the base name is checked before the prefix.
             f.input.settings.txtBaseName.clear();
             f.input.settings.txtTNPrefix.clear();
         },
         [](const GalleryFixture &) {
             return warningShown(QStringLiteral("Sie müssen einen Basisnamen für Ihre Galerie festlegen."));
         }},
        {"prefix empty",
         [](GalleryFixture &f) {
             f.input.settings.txtTNPrefix.clear();
             // Turning on the previous button without a valid file shows that the prefix is
             // checked before the buttons.
             f.input.settings.chkBtnPrev = 1;
         },
         [](const GalleryFixture &) {
             return warningShown(QStringLiteral("Sie müssen einen Präfix für die Vorschaubilder festlegen."));
         }},
        {"previous button missing",
         [](GalleryFixture &f) {
             f.input.settings.chkBtnPrev = 1;
             f.input.settings.txtBtnPrev = f.path(QStringLiteral("zurueck.gif"));
             // The next button is turned on as well, so its check must come after the previous
             // button's.
             f.input.settings.chkBtnNext = 1;
         },
         [](const GalleryFixture &f) {
             return warningShown(QStringLiteral("Die Datei \"") + f.path(QStringLiteral("zurueck.gif")) +
                                 QStringLiteral("\" existiert nicht und kann daher nicht als \"Vorheriges "
                                                "Bild\"-Button verwendet werden."));
         }},
        {"next button missing",
         [](GalleryFixture &f) {
             f.input.settings.chkBtnNext = 1;
             f.input.settings.txtBtnNext = f.path(QStringLiteral("vor.gif"));
             f.input.settings.chkBtnIdx = 1;
         },
         [](const GalleryFixture &f) {
             return warningShown(QStringLiteral("Die Datei \"") + f.path(QStringLiteral("vor.gif")) +
                                 QStringLiteral("\" existiert nicht und kann daher nicht als \"Nächstes "
                                                "Bild\"-Button verwendet werden."));
         }},
        {"index button missing",
         [](GalleryFixture &f) {
             f.input.settings.chkBtnIdx = 1;
             // An empty button path is reported as the empty name "" in the message. The broken
             // template set next must not be reported first.
             f.input.settings.txtBtnIdx.clear();
             f.setTemplate("no source tag");
         },
         [](const GalleryFixture &) {
             return warningShown(
                 QStringLiteral("Die Datei \"\" existiert nicht und kann daher nicht als \"Zurück zur "
                                "Übersicht\"-Button verwendet werden."));
         }},
        {"template without source tag",
         [](GalleryFixture &f) {
             // The lower-case spelling is not taken as the source tag, since the question about an
             // invalid template is expected.
             f.setTemplate("<vignettarium_source>");
             f.input.settings.optBG = 1;
             f.input.settings.BGfx = f.path(QStringLiteral("fehlt.gif"));
         },
         [](const GalleryFixture &) { return questionAsked(kTemplateQuestion); }},
        {"shipped template missing",
         [](GalleryFixture &f) {
             // With optPattern 0 the design is chosen by name from cboPattern. A shipped design
             // that is not found gets the same question as an invalid one.
             f.input.settings.optPattern = 0;
             f.input.settings.cboPattern = QStringLiteral("Standard");
         },
         [](const GalleryFixture &) { return questionAsked(kTemplateQuestion); }},
        {"background picture missing",
         [](GalleryFixture &f) {
             f.input.settings.optBG = 1;
             // The background check must come before the one on the presentation fields in the
             // next row.
             f.input.settings.BGfx = f.path(QStringLiteral("fehlt.gif"));
         },
         [](const GalleryFixture &) {
             return warningShown(QStringLiteral("Die angegebene Hintergrundgrafik existiert nicht."));
         }},
        {"presentation fields",
         [](GalleryFixture &f) {
             // "0" lies outside 1 to 999. Clearing the list as well shows that the field check
             // runs before the empty-list check of the second row. This is the only row that
             // expects an error instead of a warning.
             f.input.settings.txtMaxPicsPerPage = QStringLiteral("0");
             f.input.pictures.clear();
         },
         [](const GalleryFixture &) {
             return errorShown(
                 QStringLiteral("Bitte geben Sie in alle Felder der Registerkarte \"Präsentation\" "
                                "ausschliesslich Ganzzahlen zwischen 1 und 999 an."));
         }},
    };
    // Each case gets a fresh fixture with three pictures, so no change made by one case carries
    // over to the next.
    for (const Case &c : cases) {
        GalleryFixture f;
        f.addPictures({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
        c.breakIt(f);
        // The fixture's own recording observer is passed so that the test can check no progress
        // was reported.
        const GenerationReport report = f.run(&f.observer);
        EXPECT_EQ(report.outcome, GenerationReport::Outcome::CheckFailed) << c.name;
        // This is an ASSERT so that shown[0] below is only read when exactly one message exists.
        ASSERT_EQ(f.prompter.shown.size(), 1) << c.name;
        EXPECT_EQ(f.prompter.shown[0], c.expected(f)) << c.name << "\n"
                                                      << f.prompter.shown[0].text.toStdString();
        // A failed check must stop the run before anything is listed, reported as progress,
        // written or opened.
        EXPECT_TRUE(report.uploadList.isEmpty()) << c.name;
        EXPECT_TRUE(f.observer.progress.empty()) << c.name;
        EXPECT_TRUE(f.outputFiles().isEmpty()) << c.name;
        EXPECT_TRUE(f.opener.opened.isEmpty()) << c.name;
    }
}

// Answering Yes opens the offered page, but the run still counts as a failed check and writes
// nothing.
TEST(GenerationChecks, YesToTheQuestionsOpensTheOfferedPageAndStillEndsTheRun)
{
    {
        GalleryFixture f;
        f.addPicture(QStringLiteral("a.jpg"));
        f.setTemplate("kein Platzhalter");
        // Every question in this run is answered Yes.
        f.prompter.defaultAnswer = Prompter::Answer::Yes;
        EXPECT_EQ(f.run().outcome, GenerationReport::Outcome::CheckFailed);
        // The help page is looked for at help/index.html under programFolder.
        EXPECT_EQ(f.opener.opened, QStringList{f.input.programFolder + QStringLiteral("/help/index.html")});
        EXPECT_TRUE(f.outputFiles().isEmpty());
    }
    {
        GalleryFixture f;
        f.addPicture(QStringLiteral("a.jpg"));
        f.input.settings.optGFXConverter = 1;
        // An empty converter path counts as missing, just like a path to no file.
        f.input.settings.txtIrfanView.clear();
        f.prompter.defaultAnswer = Prompter::Answer::Yes;
        EXPECT_EQ(f.run().outcome, GenerationReport::Outcome::CheckFailed);
        EXPECT_EQ(f.opener.opened, QStringList{QStringLiteral("https://www.irfanview.com/")});
    }
}

} // namespace
} // namespace vtm
