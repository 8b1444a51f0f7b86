// Placing a full project into the window: the fixed order makes every rule run, so the enabled
// states end as the rules give them for the new values.

#include "project/colour.h"
#include "project/programfolder.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/settingsrules.h"
#include "ui/mainwindow/tabs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>

namespace vtm {

using B = SettingsRules::Box;
using G = SettingsRules::Group;

// Stored values are not checked on reading; a flag that is not 0 counts as on.
static int flag(int value)
{
    return value != 0 ? 1 : 0;
}

void MainWindow::placeBoxes(std::initializer_list<int> boxes, std::initializer_list<int> values)
{
    m_rules->setLoadingFinished(m_project.LoadingFinished);
    // All neutral first, then the values in order: each box's rule runs even where the value
    // stays the same.
    for (int box : boxes)
        m_rules->setBox(B(box), 2);
    auto value = values.begin();
    for (int box : boxes)
        m_rules->setBox(B(box), flag(*value++));
    mirrorRules();
    runEffects();
}

void MainWindow::placeOption(int group, int index)
{
    static constexpr int kOptions[] = {2, 2, 2, 3, 4};
    if (index < 0 || index >= kOptions[group])
        index = 0;
    m_rules->setLoadingFinished(m_project.LoadingFinished);
    m_rules->chooseOption(G(group), index);
    mirrorRules();
    runEffects();
}

static void placeQuality(QScrollBar *bar, int value)
{
    value = qBound(-100, value, 0);
    if (bar->value() == value)
        Q_EMIT bar->valueChanged(value); // the text beside it follows even when the bar stays
    else
        bar->setValue(value);
}

void MainWindow::applyValues(const Project &values)
{
    const ProjectSettings &v = values.Settings;
    PresentationTab *p = m_presentation;
    DesignTab *d = m_design;
    CreateTab *c = m_create;
    const auto box = [](B b) { return static_cast<int>(b); };
    const auto group = [](G g) { return static_cast<int>(g); };

    m_project.LoadingFinished = false;
    m_project.ProjectFile = values.ProjectFile;
    m_project.Settings.chkGFX = flag(v.chkGFX);
    m_project.Pictures = values.Pictures;
    Q_EMIT pictureListApplied();

    c->txtSaveDir->setText(v.SaveDir);
    placeBoxes({box(B::Relativity)}, {v.chkRelativity});
    placeBoxes({box(B::RelativityH2B)}, {v.chkRelativityH2B});
    placeOption(group(G::Size), v.optSize);
    const QString sizes[5] = {v.txtSize0, v.txtSize1, v.txtSize2, v.txtSize3, v.txtSize4};
    for (int i = 0; i < 5; ++i)
        p->txtSize[i]->setText(sizes[i]);
    placeBoxes({box(B::ORelativity)}, {v.chkORelativity});
    placeBoxes({box(B::ConvertOPics)}, {v.chkConvertOPics});
    placeQuality(p->scrOPicQuality, v.OPicQuality);
    placeBoxes({box(B::MetaRef)}, {v.chkMetaRef});
    p->txtMetaRef->setText(v.txtMetaRef);
    placeBoxes({box(B::NewWin), box(B::UseJS), box(B::ToolTips), box(B::ShowFileName0), box(B::ShowFileName1),
                box(B::PicInSite), box(B::LinkPics)},
               {v.chkNewWin, v.chkUseJS, v.chkToolTips, v.chkShowFileName0, v.chkShowFileName1,
                v.chkPicInSite, v.chkLinkPics});
    placeBoxes({box(B::LinkWeb)}, {v.chkLinkWeb});
    p->txtLinkWeb->setText(v.txtLinkWeb);
    c->txtBaseName->setText(v.txtBaseName);
    c->txtTNPrefix->setText(v.txtTNPrefix);

    placeOption(group(G::GFXConverter), v.optGFXConverter);
    static const QString kOldConverterPlace = QStringLiteral("C:\\Programme\\IrfanView\\i_view32.exe");
    c->txtIrfanView->setText(v.txtIrfanView.isEmpty() && QFileInfo(kOldConverterPlace).isFile()
                                 ? kOldConverterPlace
                                 : v.txtIrfanView);
    d->txtTitle->setText(v.txtTitle);
    placeBoxes({box(B::Border)}, {v.chkBorder});
    d->txtFont->setText(v.TextFont);
    placeBoxes({box(B::BtnPrev), box(B::BtnNext), box(B::BtnIdx)}, {v.chkBtnPrev, v.chkBtnNext, v.chkBtnIdx});
    d->txtBtnPrev->setText(v.txtBtnPrev);
    d->txtBtnNext->setText(v.txtBtnNext);
    d->txtBtnIdx->setText(v.txtBtnIdx);

    d->txtTextColor->setText(colourText(v.newTextColor));
    d->txtBG->setText(v.BGfx);
    d->txtBGColor->setText(colourText(v.newBGColor));
    placeOption(group(G::Language), v.optLanguage);
    placeOption(group(G::BG), v.optBG);
    placeOption(group(G::Pattern), v.optPattern);
    c->txtPattern->setText(v.txtPattern);
    // A stored template that is no longer among the program's own leaves the choice as it was.
    const int listed = c->cboPattern->findText(v.cboPattern);
    if (listed >= 0 && QFileInfo(programFolder() + QStringLiteral("/vtmdesign/") + v.cboPattern +
                                 QStringLiteral(".vtmdesign"))
                           .isFile())
        c->cboPattern->setCurrentIndex(listed);
    m_project.Settings.cboPattern = c->cboPattern->currentText();

    p->txtMaxPicsPerPage->setText(v.txtMaxPicsPerPage);
    p->txtMaxPicsPerLine->setText(v.txtMaxPicsPerLine);
    placeBoxes({box(B::PicsOwnFolder), box(B::GenThumbnails)}, {v.chkPicsOwnFolder, v.chkGenThumbnails});
    placeQuality(p->scrTNQuality, v.TNQuality);
    placeBoxes({box(B::ThumbsOnly)}, {v.chkThumbsOnly});
    for (const auto &[check, setting] : flagSettings())
        check->setChecked(v.*setting != 0);

    // The assistant follows the menu entry's click, so it is switched exactly as the user would.
    m_project.Settings.ShowWizard = v.ShowWizard;
    m_actions.ml_ShowWizard->setChecked(!v.ShowWizard);
    m_actions.ml_ShowWizard->trigger();

    ProjectSettings &s = m_project.Settings;
    s.chkAddressBox = v.chkAddressBox;
    s.chkNavBar = v.chkNavBar;
    s.chkResizable = v.chkResizable;
    s.chkScrollBars = v.chkScrollBars;
    s.chkStatusBar = v.chkStatusBar;
    s.PosX = v.PosX;
    s.PosY = v.PosY;
    s.Server = v.Server;
    s.User = v.User;
    s.Pass = v.Pass;
    s.ServerDir = v.ServerDir;
    s.optDialog = v.optDialog;

    settingsFromControls();
    m_project.LoadingFinished = true;
    m_project.Modified = false;
    Q_EMIT valuesApplied();
}

} // namespace vtm
