// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/tabs.h"
#include "ui/mainwindow/tabwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vtm {

using namespace tabwidgets;

// Builds the template, names, converter, target and metadata boxes before the bottom row and
// before tabOrder, because the tab-order list at the end names widgets that only exist once those
// build helpers have run.
CreateTab::CreateTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fraMain(3)"));
    auto *layout = new QVBoxLayout(this);
    content = new QWidget(this);
    content->setObjectName(name("fraCreateSettings"));
    // Two columns: template above names on the left, the converter spanning both of those rows on
    // the right, then target and metadata each spanning both columns below them.
    auto *columns = new QGridLayout(content);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->addWidget(buildTemplate(), 0, 0);
    columns->addWidget(buildNames(), 1, 0);
    columns->addWidget(buildConverter(), 0, 1, 2, 1);
    columns->addWidget(buildTarget(), 2, 0, 1, 2);
    columns->addWidget(buildMetadata(), 3, 0, 1, 2);
    // Equal stretch on both columns splits spare width evenly between the left and right boxes.
    columns->setColumnStretch(0, 1);
    columns->setColumnStretch(1, 1);
    layout->addWidget(content);
    // The stretch takes any extra height, so the settings stay at the top and the bottom row stays
    // at the bottom.
    layout->addStretch();

    lblProgBarPos = new QLabel(this);
    lblProgBarPos->setObjectName(name("lblProgBarPos"));
    lblProgBarPos->setAutoFillBackground(true);
    QPalette pal = lblProgBarPos->palette();
    // Light grey background with dark blue text; autoFillBackground above is what makes the Window
    // color actually paint.
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lblProgBarPos->setPalette(pal);
    // One text line plus 8 pixels of padding; for a 16-pixel line the placeholder is 24 pixels
    // high.
    lblProgBarPos->setFixedHeight(lblProgBarPos->fontMetrics().height() + 8);
    // The progress bar takes the placeholder's place; its room stays while it is hidden.
    QSizePolicy policy = lblProgBarPos->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    lblProgBarPos->setSizePolicy(policy);
    lblProgBarPos->hide();
    cmdCreateGal = button(this, name("cmdCreateGal"), QStringLiteral("Galerie generieren"));
    // The minimum is fixed once from the initial caption's natural width plus 24 pixels; a later
    // caption change does not recompute it.
    cmdCreateGal->setMinimumWidth(cmdCreateGal->sizeHint().width() + 24);
    chkFullRebuild = new QCheckBox(QStringLiteral("Alles neu erstellen"), this);
    chkFullRebuild->setObjectName(name("chkFullRebuild"));
    chkFullRebuild->setToolTip(QStringLiteral("Wandelt alle Bilder neu um, auch die, die seit dem letzten "
                                              "Lauf unverändert sind."));
    auto *bottom = new QHBoxLayout;
    // Stretch factor 1 gives the placeholder all spare width, so the check box and the button stay
    // at the right edge.
    bottom->addWidget(lblProgBarPos, 1);
    bottom->addWidget(chkFullRebuild);
    bottom->addWidget(cmdCreateGal);
    layout->addLayout(bottom);
    // Option buttons are looked up by the same indexes that were given to radio in the build
    // helpers, so those indexes and this list must change together.
    tabOrder({optPattern->button(0), cboPattern, optPattern->button(1), txtPattern, cmdPattern, txtBaseName,
              txtTNPrefix, optGFXConverter->button(0), optGFXConverter->button(1), txtIrfanView,
              optGFXConverter->button(2), txtSaveDir, cmdSaveDir, chkRemoveGPS, chkWriteAuthor,
              chkFullRebuild, cmdCreateGal});
}

QWidget *CreateTab::buildTemplate()
{
    auto *box = group(this, name("fraPattern"), QStringLiteral("Designvorlage verwenden:"));
    // The option group is made with the tab as its parent; both of its radios are added inside the
    // box below.
    optPattern = options(this, widgetName(&PS::optPattern));
    cboPattern = new QComboBox(box);
    cboPattern->setObjectName(widgetName(&PS::cboPattern));
    // Not editable: a template can only be picked from the list, not typed.
    cboPattern->setEditable(false);
    txtPattern = edit(box, widgetName(&PS::txtPattern));
    // The user cannot type a path into this field.
    txtPattern->setReadOnly(true);
    cmdPattern = browseButton(box, name("cmdPattern"));
    auto *grid = new QGridLayout(box);
    // Column 0 is a 16-pixel indent: the radios span all three columns, while the combo box and
    // the path field start in column 1 under their radio.
    grid->setColumnMinimumWidth(0, 16);
    grid->addWidget(radio(optPattern, box, QStringLiteral("Vignettarium-Vorlage:"), 0), 0, 0, 1, 3);
    grid->addWidget(cboPattern, 1, 1, 1, 2);
    grid->addWidget(radio(optPattern, box, QStringLiteral("Eigene Vorlage auswählen:"), 1), 2, 0, 1, 3);
    grid->addWidget(txtPattern, 3, 1);
    grid->addWidget(cmdPattern, 3, 2);
    // Only column 1 stretches, so the path field widens and the browse button keeps its size.
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget *CreateTab::buildNames()
{
    auto *box = group(this, name("fraNames"));
    txtBaseName = edit(box, widgetName(&PS::txtBaseName));
    txtTNPrefix = edit(box, widgetName(&PS::txtTNPrefix));
    // The label is handed its field, which is why both fields are created before either label.
    lblBaseName = label(box, labelName(&PS::txtBaseName), QStringLiteral("Basisname für Galerieelemente:"),
                        txtBaseName);
    lblTNPrefix =
        label(box, labelName(&PS::txtTNPrefix), QStringLiteral("Präfix für Vorschaubilder:"), txtTNPrefix);
    // One column, each label directly above its field.
    auto *grid = new QGridLayout(box);
    grid->addWidget(lblBaseName, 0, 0);
    grid->addWidget(txtBaseName, 1, 0);
    grid->addWidget(lblTNPrefix, 2, 0);
    grid->addWidget(txtTNPrefix, 3, 0);
    return box;
}

QWidget *CreateTab::buildConverter()
{
    auto *box = group(this, name("Frame9"), QStringLiteral("Grafikumwandlung:"));
    optGFXConverter = options(this, widgetName(&PS::optGFXConverter));
    txtIrfanView = edit(box, widgetName(&PS::txtIrfanView));
    auto *grid = new QGridLayout(box);
    // Same 16-pixel indent as the template box, so the path field in row 2 sits indented under the
    // second radio.
    grid->setColumnMinimumWidth(0, 16);
    grid->addWidget(radio(optGFXConverter, box, QStringLiteral("Vignettarium (Standard)"), 0), 0, 0, 1, 2);
    grid->addWidget(
        radio(optGFXConverter, box, QStringLiteral("IrfanView (langsamer, aber höhere Qualität):"), 1), 1, 0,
        1, 2);
    grid->addWidget(txtIrfanView, 2, 1);
    grid->addWidget(radio(optGFXConverter, box, QStringLiteral("Keine (nur HTML-Seiten erstellen)"), 2), 3, 0,
                    1, 2);
    // Row 4 is empty and takes spare height, keeping the three radios at the top while this box
    // spans two rows of the grid.
    grid->setRowStretch(4, 1);
    return box;
}

QWidget *CreateTab::buildTarget()
{
    auto *box = group(this, name("Frame10"));
    txtSaveDir = edit(box, widgetName(&PS::SaveDir));
    cmdSaveDir = button(box, name("cmdSaveDir"), QStringLiteral("Ändern..."));
    lblSaveDir = label(box, name("lblChoose(13)"),
                       QStringLiteral("Verzeichnis, in dem die Galerie erstellt werden soll:"), txtSaveDir);
    // The label spans both columns; only the field's column 0 stretches, so the button keeps its
    // natural width.
    auto *grid = new QGridLayout(box);
    grid->addWidget(lblSaveDir, 0, 0, 1, 2);
    grid->addWidget(txtSaveDir, 1, 0);
    grid->addWidget(cmdSaveDir, 1, 1);
    grid->setColumnStretch(0, 1);
    return box;
}

// What the published pictures tell about their maker and where they were taken.
QWidget *CreateTab::buildMetadata()
{
    auto *box = group(this, name("fraMetadata"), QStringLiteral("Veröffentlichte Bilder:"));
    chkRemoveGPS = check(box, widgetName(&PS::chkRemoveGPS),
                         QStringLiteral("GPS-Daten aus veröffentlichten Bildern entfernen"));
    chkWriteAuthor = check(box, widgetName(&PS::chkWriteAuthor),
                           QStringLiteral("Urheber und Copyright in konvertierte Bilder übernehmen"));
    // The two check boxes stack in one column, in the order they appear in the tab order.
    auto *column = new QVBoxLayout(box);
    column->addWidget(chkRemoveGPS);
    column->addWidget(chkWriteAuthor);
    return box;
}

} // namespace vtm
