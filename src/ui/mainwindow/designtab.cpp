// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/tabs.h"
#include "ui/mainwindow/tabwidgets.h"
#include "ui/widgets/colorswatch.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vtm {

using namespace tabwidgets;

DesignTab::DesignTab(QWidget *parent) : QWidget(parent)
{
    // Two columns of equal stretch: page text, background and language on the left, button
    // graphics and link options on the right. Each column ends in a stretch so its boxes stay at
    // the top.
    setObjectName(QStringLiteral("fraMain(2)"));
    auto *columns = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    left->addWidget(buildPage());
    left->addWidget(buildBackground());
    left->addWidget(buildLanguage());
    left->addStretch();
    right->addWidget(buildButtons());
    right->addWidget(buildLinks());
    right->addStretch();
    // Goes down the left column, then the right. Each check box comes before the field and browse
    // button it governs, and optLanguage's indexes 0 to 3 match those given to radio in
    // buildLanguage. Every build call must run before this list.
    tabOrder({txtTitle,
              txtTextColor,
              txtFont,
              optBG->button(0),
              txtBGColor,
              optBG->button(1),
              txtBG,
              cmdBG,
              optLanguage->button(0),
              optLanguage->button(1),
              optLanguage->button(2),
              optLanguage->button(3),
              chkBtnPrev,
              txtBtnPrev,
              cmdBtnPrev,
              chkBtnNext,
              txtBtnNext,
              cmdBtnNext,
              chkBtnIdx,
              txtBtnIdx,
              cmdBtnIdx,
              chkNewWin,
              chkUseJS,
              chkToolTips,
              chkShowFileName[0],
              chkShowFileName[1],
              chkPicInSite,
              chkLinkPics});
}

// Only creates and names a color swatch; it adds no label or layout.
static ColorSwatch *swatch(QWidget *parent, const QString &objectName)
{
    auto *s = new ColorSwatch(parent);
    s->setObjectName(objectName);
    return s;
}

QWidget *DesignTab::buildPage()
{
    // An unframed widget holding a grid: the title label and field on row 0, and the text box
    // spanning all four columns on row 1.
    auto *frame = new QWidget(this);
    txtTitle = edit(frame, widgetName(&PS::txtTitle));
    auto *titleRow = new QGridLayout(frame);
    // Zero margins keep this frame's edges aligned with the framed boxes under it in the left
    // column.
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(label(frame, name("lblTitle"), QStringLiteral("Seitentitel:"), txtTitle), 0, 0);
    titleRow->addWidget(txtTitle, 0, 1, 1, 3);

    auto *box = group(frame, name("fraText"), QStringLiteral("Text:"));
    txtTextColor = edit(box, widgetName(&PS::newTextColor));
    // The swatch's name is derived from the color field's object name with the "pic" tag, so
    // renaming the field also changes the swatch's name.
    picTextColor = swatch(box, partnerName(txtTextColor->objectName(), QLatin1String("pic")));
    txtFont = edit(box, widgetName(&PS::TextFont));
    auto *grid = new QGridLayout(box);
    grid->addWidget(label(box, name("lblChoose(17)"), QStringLiteral("Farbe:"), txtTextColor), 0, 0);
    grid->addWidget(picTextColor, 0, 1);
    grid->addWidget(txtTextColor, 0, 2);
    grid->addWidget(label(box, labelName(&PS::TextFont), QStringLiteral("Schriftart:"), txtFont), 1, 0);
    grid->addWidget(txtFont, 1, 1, 1, 3);
    // Column 3 is empty on row 0. Its stretch keeps the swatch and the color field at natural
    // width, while only the font field, which spans columns 1 to 3, widens.
    grid->setColumnStretch(3, 1);
    titleRow->addWidget(box, 1, 0, 1, 4);
    return frame;
}

QWidget *DesignTab::buildBackground()
{
    auto *box = group(this, name("fraBackground"), QStringLiteral("Hintergrund:"));
    optBG = options(this, widgetName(&PS::optBG));
    txtBGColor = edit(box, widgetName(&PS::newBGColor));
    picBGColor = swatch(box, partnerName(txtBGColor->objectName(), QLatin1String("pic")));
    txtBG = edit(box, widgetName(&PS::BGfx));
    cmdBG = browseButton(box, name("cmdBG"));
    auto *grid = new QGridLayout(box);
    // Radio 0 is the color and radio 1 the graphic; these indexes are the ones read back through
    // optBG.
    grid->addWidget(radio(optBG, box, QStringLiteral("Farbe:"), 0), 0, 0);
    grid->addWidget(picBGColor, 0, 1);
    grid->addWidget(txtBGColor, 0, 2);
    grid->addWidget(radio(optBG, box, QStringLiteral("Grafik:"), 1), 1, 0);
    auto *file = new QHBoxLayout;
    file->addWidget(txtBG, 1);
    file->addWidget(cmdBG);
    // The graphic path and its browse button share a nested row across columns 1 to 3, so the path
    // field widens with the stretched column 3.
    grid->addLayout(file, 1, 1, 1, 3);
    grid->setColumnStretch(3, 1);
    return box;
}

QWidget *DesignTab::buildLanguage()
{
    auto *box = group(this, name("Frame15"));
    optLanguage = options(this, widgetName(&PS::optLanguage));
    auto *grid = new QGridLayout(box);
    auto *heading = label(
        box, name("lblLanguage"),
        QStringLiteral("Wählen Sie hier die Sprache, die in der erstellten Galerie verwendet werden soll:"));
    heading->setWordWrap(true);
    grid->addWidget(heading, 0, 0, 1, 2);
    // Index i goes to grid row 1 + i / 2 and column i % 2, and also serves as the radio's index.
    // For example, i = 3 ("Französisch") lands at row 2, column 1. Row 0 holds the heading.
    const QString captions[4] = {QStringLiteral("Deutsch"), QStringLiteral("Englisch"),
                                 QStringLiteral("Spanisch"), QStringLiteral("Französisch")};
    for (int i = 0; i < 4; ++i)
        grid->addWidget(radio(optLanguage, box, captions[i], i), 1 + i / 2, i % 2);
    return box;
}

QWidget *DesignTab::buildButtons()
{
    auto *box = group(this, name("Frame18"));
    auto *grid = new QGridLayout(box);
    grid->setColumnMinimumWidth(0, 16);
    // Builds one check box with its path field and browse button. The member pointers choose the
    // widget names, and the created widgets are written back through the reference parameters. Row
    // `at` uses grid rows at*2 and at*2+1, so at = 2 fills rows 4 and 5.
    const auto row = [&](int at, int PS::*chk, QString PS::*txt, const char *cmd, const QString &caption,
                         TriStateCheckBox *&c, QLineEdit *&t, QPushButton *&b) {
        c = check(box, widgetName(chk), caption);
        t = edit(box, widgetName(txt));
        b = browseButton(box, name(cmd));
        // The check box spans all three columns. The field and button sit in columns 1 and 2 on
        // the next row, indented past column 0's 16 pixels.
        grid->addWidget(c, at * 2, 0, 1, 3);
        grid->addWidget(t, at * 2 + 1, 1);
        grid->addWidget(b, at * 2 + 1, 2);
    };
    row(0, &PS::chkBtnPrev, &PS::txtBtnPrev, "cmdBtnPrev",
        QStringLiteral("Grafik für \"Vorheriges Bild\" verwenden:"), chkBtnPrev, txtBtnPrev, cmdBtnPrev);
    row(1, &PS::chkBtnNext, &PS::txtBtnNext, "cmdBtnNext",
        QStringLiteral("Grafik für \"Nächstes Bild\" verwenden:"), chkBtnNext, txtBtnNext, cmdBtnNext);
    row(2, &PS::chkBtnIdx, &PS::txtBtnIdx, "cmdBtnIdx",
        QStringLiteral("Grafik für \"Zurück zur Übersicht\" verwenden:"), chkBtnIdx, txtBtnIdx, cmdBtnIdx);
    // Column 1 takes spare width, so path fields widen and browse buttons keep their size.
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget *DesignTab::buildLinks()
{
    auto *box = group(this, name("fraLinks"));
    chkNewWin =
        check(box, widgetName(&PS::chkNewWin), QStringLiteral("Verlinkte Bilder in eigenem Fenster öffnen"));
    chkUseJS =
        check(box, widgetName(&PS::chkUseJS), QStringLiteral("JavaScript-generierte Fenster verwenden"));
    chkToolTips = check(box, widgetName(&PS::chkToolTips), QStringLiteral("Dateinamen als Bildtitel setzen"));
    chkShowFileName[0] =
        check(box, widgetName(&PS::chkShowFileName0), QStringLiteral("Dateinamen unter Bildern anzeigen"));
    chkShowFileName[1] =
        check(box, widgetName(&PS::chkShowFileName1), QStringLiteral("Dateinamenerweiterung entfernen"));
    chkPicInSite =
        check(box, widgetName(&PS::chkPicInSite), QStringLiteral("Bilder auf eigener HTML-Seite anzeigen"));
    chkLinkPics = check(box, widgetName(&PS::chkLinkPics), QStringLiteral("Bilder untereinander verlinken"));
    auto *grid = new QGridLayout(box);
    grid->setColumnMinimumWidth(0, 16);
    // Each entry takes the next row in list order.
    int row = 0;
    // Dependent boxes stand indented under the box they depend on.
    for (auto [c, indented] : {std::pair{chkNewWin, false},
                               {chkUseJS, true},
                               {chkToolTips, false},
                               {chkShowFileName[0], false},
                               {chkShowFileName[1], true},
                               {chkPicInSite, false},
                               {chkLinkPics, true}})
        grid->addWidget(c, row++, indented ? 1 : 0, 1, indented ? 1 : 2);
    return box;
}

} // namespace vtm
