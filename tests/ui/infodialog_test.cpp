// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help/infodialog.h"

#include "fakes.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vtm;
using vtm::test::RecordingOpener;

namespace {

// The three addresses in the order site, support e-mail, FAQ; every test builds its dialog from
// them and compares the labels and opened addresses against these same values.
const InfoLinks kLinks{QStringLiteral("https://www.vignettarium.example/"),
                       QStringLiteral("hilfe@vignettarium.example"),
                       QStringLiteral("https://www.vignettarium.example/faq.html")};

// Looks a label up by its object name "lblInfo(N)". It returns null when no such label exists, so
// the click test checks the result before it uses it.
QLabel *label(QWidget *dialog, int index)
{
    return dialog->findChild<QLabel *>(QStringLiteral("lblInfo(%1)").arg(index));
}

} // namespace

TEST(InfoDialog, HeadingNamesProductAndVersion)
{
    RecordingOpener opener;
    InfoDialog dialog(opener, kLinks);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Informationen"));
    // The heading carries the program's own version; this expects 2.3.4, the same text as the
    // first table row below.
    EXPECT_EQ(label(&dialog, 0)->text(), QStringLiteral("Vignettarium 2.3.4"));

    struct Case {
        const char *version, *text;
    } cases[] = {
        {"2.3.4", "Vignettarium 2.3.4"},
        {"2.3.0", "Vignettarium 2.3"},
        {"2.3", "Vignettarium 2.3"},
        {"3.0.12", "Vignettarium 3.0.12"},
    };
    // The rows expect a zero last segment to be dropped ("2.3.0" gives "2.3") while a zero middle
    // segment stays ("3.0.12"). Streaming the version names the failing row.
    for (const Case &c : cases)
        EXPECT_EQ(infoVersionText(QVersionNumber::fromString(QString::fromLatin1(c.version))),
                  QString::fromLatin1(c.text))
            << c.version;
}

// Labels 10, 14 and 3 are links; 0, 1, 11, 13 and 4 are the heading, the notice and the captions,
// and a click on them must open nothing. The e-mail link opens a mailto address with empty Subject
// and Body parts.
TEST(InfoDialog, LinksOpenTheirAddressesAndHeadingsNothing)
{
    struct Case {
        int label;
        QStringList opened;
    } cases[] = {
        {10, {QStringLiteral("https://www.vignettarium.example/")}},
        {14, {QStringLiteral("mailto:hilfe@vignettarium.example?Subject=&Body=")}},
        {3, {QStringLiteral("https://www.vignettarium.example/faq.html")}},
        {0, {}},
        {1, {}},
        {11, {}},
        {13, {}},
        {4, {}},
    };
    for (const Case &c : cases) {
        // A fresh opener and dialog for each row, so opener.opened holds only this row's click.
        RecordingOpener opener;
        InfoDialog dialog(opener, kLinks);
        dialog.show();
        ASSERT_NE(label(&dialog, c.label), nullptr) << c.label;
        QTest::mouseClick(label(&dialog, c.label), Qt::LeftButton);
        EXPECT_EQ(opener.opened, c.opened) << c.label;
    }
}

// Link labels show the bare address (the e-mail without "mailto:"), and each caption label sits
// beside its link.
TEST(InfoDialog, LinkLabelsShowTheAddresses)
{
    RecordingOpener opener;
    InfoDialog dialog(opener, kLinks);
    EXPECT_EQ(label(&dialog, 10)->text(), kLinks.site);
    EXPECT_EQ(label(&dialog, 14)->text(), kLinks.supportEmail);
    EXPECT_EQ(label(&dialog, 3)->text(), kLinks.faq);
    EXPECT_EQ(label(&dialog, 11)->text(), QStringLiteral("Vignettarium im Internet:"));
    EXPECT_EQ(label(&dialog, 13)->text(), QStringLiteral("Support (E-Mail):"));
    EXPECT_EQ(label(&dialog, 4)->text(), QStringLiteral("Häufig gestellte Fragen (FAQ):"));
}

TEST(InfoDialog, SchliessenAndEscapeClose)
{
    // One opener serves both dialogs, so the final check shows that neither way of closing opened
    // anything.
    RecordingOpener opener;
    {
        InfoDialog dialog(opener, kLinks);
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.findChild<QPushButton *>(QStringLiteral("cmdClose"))->text(),
                  QStringLiteral("Schliessen"));
    }
    {
        InfoDialog dialog(opener, kLinks);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST(NewMail, PutsThePartsInAsTheyAre)
{
    RecordingOpener opener;
    // The parts go in unencoded: the spaces in the subject stay literal in the expected address.
    newMail(opener, QStringLiteral("a@b.example"), QStringLiteral("Frage zu Galerie"),
            QStringLiteral("Hallo"));
    EXPECT_EQ(opener.opened,
              QStringList{QStringLiteral("mailto:a@b.example?Subject=Frage zu Galerie&Body=Hallo")});
}

// The notice names the licence the source tree ships, so the two cannot drift apart.
TEST(InfoDialog, RightsNoticeNamesTheShippedLicence)
{
    RecordingOpener opener;
    InfoDialog dialog(opener, kLinks);
    EXPECT_TRUE(label(&dialog, 1)->text().contains(QStringLiteral("GPL-3.0-or-later")));
    // The root of the source tree comes from VTM_SOURCE_DIR; if it is unset, the path is
    // "/LICENSE" and the open assertion stops the test.
    QFile licence(qEnvironmentVariable("VTM_SOURCE_DIR") + QStringLiteral("/LICENSE"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    // Only the first 200 bytes are read, so the licence name and "Version 3" must both appear
    // within them.
    const QByteArray head = licence.read(200);
    EXPECT_TRUE(head.contains("GNU GENERAL PUBLIC LICENSE") && head.contains("Version 3"))
        << head.constData();
}
