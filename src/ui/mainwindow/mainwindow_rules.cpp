// SPDX-License-Identifier: GPL-3.0-or-later
// The rules between the settings controls: the binder ties the widgets to their settings and to
// SettingsRules; the window runs what the rules ask and the buttons' dialogs.

#include "generator/designtemplate.h"
#include "project/colour.h"
#include "project/programfolder.h"
#include "project/settingsrules.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/settingsbinder.h"
#include "ui/mainwindow/tabs.h"
#include "ui/widgets/colorpicker.h"
#include "ui/widgets/colorswatch.h"
#include "ui/widgets/filedialog.h"
#include "ui/widgets/tristatecheckbox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace vtm {

using C = SettingsRules::Control;

namespace {

// Pairs of a caption and its patterns, each closed by '|', in the format FileDialog's Filter
// takes.
const QString kTemplateFilter = QStringLiteral("Alle unterstützten Dateitypen (*.html, *.htm, *.vtmdesign)|"
                                               "*.html;*.htm;*.vtmdesign|"
                                               "HTML-Dateien (*.html, *.htm)|*.html;*.htm|"
                                               "Vignettarium Design-Dateien (*.vtmdesign)|*.vtmdesign|");
// Programs here carry no suffix: the dialog lists the files this user may run.
const QString kConverterFilter = QStringLiteral("Ausführbare Programme (*)|*|");
// Where the programs of this system lie, for a converter not chosen yet.
const QString kSystemPrograms = QStringLiteral("/usr/bin");
// Held as bytes because fileContains() searches the raw file contents.
const QByteArray kSourceTag = tags::source.toLatin1();
// A template may show its thumbnails in a block of its own instead of the table.
const QByteArray kThumbTag = QByteArrayLiteral("<VIGNETTARIUM_THUMB>");

// Returns the position of the last '/' or '\', whichever comes later, or -1 if neither occurs; for
// example, "/opt/conv/bin" gives 9.
int lastSeparator(const QString &path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

// Looks for the template's source tag without holding a large file in memory.
bool fileContains(const QString &path, const QByteArray &needle)
{
    // A file that cannot be opened counts as not containing the tag.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray carry;
    while (!file.atEnd()) {
        // Reads in 1 MiB chunks. The carried bytes, the last needle.size() - 1 of the previous
        // chunk, let a tag split across two reads still be found; for a 20-byte tag, 19 bytes are
        // carried.
        const QByteArray chunk = carry + file.read(1 << 20);
        if (chunk.contains(needle))
            return true;
        carry = chunk.right(needle.size() - 1);
    }
    return false;
}

} // namespace

void MainWindow::connectRules()
{
    // The binder is parented to the window and bound to the three settings tabs; it gets the rule
    // controls before mirrorRules() runs, so the widgets start out showing the rules' enabled
    // states.
    m_binder = new SettingsBinder(m_document, *m_rules, this);
    m_binder->bind({m_presentation, m_design, m_create});
    m_binder->setRuleControls(ruleControls());
    // Binder edits go through markModified(), so edits made while LoadingFinished is false do not
    // set Modified.
    connect(m_binder, &SettingsBinder::edited, this, &MainWindow::markModified);
    connect(m_binder, &SettingsBinder::rulesRan, this, &MainWindow::runEffects);
    connectButtons();
    m_binder->mirrorRules();
}

QList<std::pair<C, QWidget *>> MainWindow::ruleControls() const
{
    PresentationTab *p = m_presentation;
    DesignTab *d = m_design;
    CreateTab *c = m_create;
    // A list rather than a map, because a rule control may govern several widgets: ChkORelativity
    // also covers chkScreenCopies, and ChkThumbsOnly also covers chkThumbs2x.
    return {{C::TxtSize0, p->txtSize[0]},
            {C::TxtSize1, p->txtSize[1]},
            {C::TxtSize2, p->txtSize[2]},
            {C::TxtSize3, p->txtSize[3]},
            {C::TxtSize4, p->txtSize[4]},
            {C::LblSize0, p->lblSize[0]},
            {C::LblSize1, p->lblSize[1]},
            {C::LblSize2, p->lblSize[2]},
            {C::LblSize3, p->lblSize[3]},
            {C::LblSize4, p->lblSize[4]},
            {C::ChkRelativity, p->chkRelativity},
            {C::ChkRelativityH2B, p->chkRelativityH2B},
            {C::ChkORelativity, p->chkORelativity},
            {C::ChkORelativity, p->chkScreenCopies},
            {C::LblOPicQuality, p->lblOPicQuality},
            {C::TxtOPicQuality, p->txtOPicQuality},
            {C::ScrOPicQuality, p->scrOPicQuality},
            {C::LblTNQuality, p->lblTNQuality},
            {C::TxtTNQuality, p->txtTNQuality},
            {C::ScrTNQuality, p->scrTNQuality},
            {C::ChkThumbsOnly, p->chkThumbsOnly},
            {C::ChkThumbsOnly, p->chkThumbs2x},
            {C::ChkLinkWeb, p->chkLinkWeb},
            {C::TxtLinkWeb, p->txtLinkWeb},
            {C::TxtMetaRef, p->txtMetaRef},
            {C::ChkUseJS, d->chkUseJS},
            {C::ChkPicInSite, d->chkPicInSite},
            {C::ChkLinkPics, d->chkLinkPics},
            {C::ChkShowFileName1, d->chkShowFileName[1]},
            {C::TxtBtnPrev, d->txtBtnPrev},
            {C::CmdBtnPrev, d->cmdBtnPrev},
            {C::TxtBtnNext, d->txtBtnNext},
            {C::CmdBtnNext, d->cmdBtnNext},
            {C::TxtBtnIdx, d->txtBtnIdx},
            {C::CmdBtnIdx, d->cmdBtnIdx},
            {C::CboPattern, c->cboPattern},
            {C::TxtPattern, c->txtPattern},
            {C::CmdPattern, c->cmdPattern},
            {C::PicBGColor, d->picBGColor},
            {C::TxtBGColor, d->txtBGColor},
            {C::TxtBG, d->txtBG},
            {C::CmdBG, d->cmdBG},
            {C::TxtIrfanView, c->txtIrfanView}};
}

void MainWindow::runEffects()
{
    // Takes the effects the last rule run gathered and handles them in a fixed order: modified
    // state, then the popup hook, then the converter dialog.
    const SettingsRules::Effects effects = m_rules->takeEffects();
    if (effects.modified)
        markModified();
    if (effects.openPopupSettings && m_popupSettingsHook)
        m_popupSettingsHook();
    // The converter dialog opens only when txtIrfanView does not already name an existing file.
    if (effects.chooseConverterProgram && !QFileInfo(m_create->txtIrfanView->text()).isFile())
        chooseConverterProgram();
}

ColorPicker *MainWindow::colorPicker()
{
    // Made at first use and connected only then, so colorPicked is connected once however often
    // the picker is shown.
    if (!m_colorPicker) {
        m_colorPicker = new ColorPicker(this);
        connect(m_colorPicker, &ColorPicker::colorPicked, this, &MainWindow::colorPicked);
    }
    return m_colorPicker;
}

void MainWindow::showColorPicker(int usage)
{
    ColorPicker *picker = colorPicker();
    // The usage is set before showing, and colorPicked() receives it back to know which colour was
    // picked.
    picker->setColorUsage(usage);
    picker->showOverOwner();
}

void MainWindow::colorPicked(int value, int usage)
{
    // Usage 0 is the background; any other value goes to the text colour, to match
    // connectButtons(), which passes 1 for text.
    const bool background = usage == 0;
    (background ? m_design->picBGColor : m_design->picTextColor)->setColorValue(value);
    (background ? m_design->txtBGColor : m_design->txtTextColor)->setText(colourText(value));
    markModified();
}

void MainWindow::connectButtons()
{
    DesignTab *d = m_design;
    // Background image and button images start their dialogs in the program folder or in its
    // "buttons" folder.
    connect(d->picTextColor, &ColorSwatch::clicked, this, [this] { showColorPicker(1); });
    connect(d->picBGColor, &ColorSwatch::clicked, this, [this] { showColorPicker(0); });
    connect(d->cmdBG, &QPushButton::clicked, this, [this] { chooseImage(m_design->txtBG, programFolder()); });
    connect(d->cmdBtnPrev, &QPushButton::clicked, this,
            [this] { chooseImage(m_design->txtBtnPrev, programFolder() + QStringLiteral("/buttons/")); });
    connect(d->cmdBtnNext, &QPushButton::clicked, this,
            [this] { chooseImage(m_design->txtBtnNext, programFolder() + QStringLiteral("/buttons/")); });
    connect(d->cmdBtnIdx, &QPushButton::clicked, this,
            [this] { chooseImage(m_design->txtBtnIdx, programFolder() + QStringLiteral("/buttons/")); });
    connect(m_create->cmdPattern, &QPushButton::clicked, this, &MainWindow::chooseTemplate);
    connect(m_create->cmdSaveDir, &QPushButton::clicked, this, &MainWindow::chooseSaveDir);
}

void MainWindow::chooseImage(QLineEdit *field, const QString &initDir)
{
    FileDialog &dialog = *m_fileDialog;
    // The dialog is shared, so each flag this dialog relies on is set again here; FileName is
    // cleared so that no earlier name remains.
    dialog.Flag_AllowMultiselect = false;
    dialog.Flag_Explorer = true;
    dialog.Flag_FileMustExist = true;
    dialog.FileName.clear();
    dialog.InitDir = initDir;
    dialog.Filter = FileDialog::pictureFilter();
    dialog.ShowOpen(this);
    // The field takes FileName as it is after the dialog, even when it is empty.
    field->setText(dialog.FileName);
}

void MainWindow::chooseTemplate()
{
    FileDialog &dialog = *m_fileDialog;
    dialog.Flag_AllowMultiselect = false;
    dialog.Flag_Explorer = true;
    dialog.Flag_FileMustExist = true;
    dialog.FileName.clear();
    dialog.InitDir = designFolder(programFolder()) + QLatin1Char('/');
    dialog.Filter = kTemplateFilter;
    dialog.ShowOpen(this);
    const QString path = dialog.FileName;
    // The field shows the chosen path first; an empty result stops here, and a path that is not a
    // file is cleared.
    m_create->txtPattern->setText(path);
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        m_create->txtPattern->clear();
        return;
    }
    // Either tag makes the file pass; a file with neither tag is read twice, once for each tag.
    if (fileContains(path, kSourceTag) || fileContains(path, kThumbTag))
        return;
    const auto answer = m_prompter->askYesNoCancel(QStringLiteral(
        "Bei der ausgewählten Datei scheint es sich um keine gültige Vignettarium-Designvorlage zu "
        "handeln. Wenn Sie eigene Vorlagen erstellen möchten, so lesen Sie bitte zunächst den "
        "entsprechenden Abschnitt in der Vignettarium-Hilfedatei.\r\n\r\n"
        "Soll die Vignettarium-Hilfedatei nun geöffnet werden?"));
    // Only Yes opens the help; No and Cancel both keep the chosen path in the field.
    if (answer == Prompter::Answer::Yes)
        m_opener->openDocument(programFolder() + QStringLiteral("/help/index.html"));
}

void MainWindow::chooseSaveDir()
{
    FolderDialog &dialog = *m_folderDialog;
    dialog.Caption = QStringLiteral("Verzeichnisauswahl Galerie");
    // Starts at the folder typed so far; an empty result, such as a cancel, leaves the field
    // unchanged.
    dialog.DefaultPath = m_create->txtSaveDir->text();
    const QString folder = dialog.BrowseForFolder(
        this,
        QStringLiteral("Wählen Sie hier das Verzeichnis, in dem die Bildergalerie erstellt werden soll, und "
                       "klicken Sie dann auf \"OK\":"));
    if (!folder.isEmpty())
        m_create->txtSaveDir->setText(folder);
}

void MainWindow::chooseConverterProgram()
{
    FileDialog &dialog = *m_fileDialog;
    dialog.Flag_AllowMultiselect = false;
    dialog.Flag_Explorer = true;
    dialog.Flag_FileMustExist = true;
    const QString current = m_create->txtIrfanView->text();
    const int cut = lastSeparator(current);
    // For example, "/opt/conv/bin/convert" gives cut 13, so FileName is "convert" and InitDir is
    // "/opt/conv/bin/". Text without a separator, such as "tools", gives an empty FileName and
    // InitDir "tools/"; empty text starts in /usr/bin.
    dialog.FileName = cut >= 0 ? current.mid(cut + 1) : QString();
    dialog.InitDir =
        current.isEmpty() ? kSystemPrograms : (cut >= 0 ? current.left(cut + 1) : current + QLatin1Char('/'));
    dialog.Filter = kConverterFilter;
    dialog.Flag_ExecutablesOnly = true;
    dialog.ShowOpen(this);
    dialog.Flag_ExecutablesOnly = false; // the shared dialog's next user wants every file
    const QString chosen = dialog.FileName;
    // The field changes only for a path with a separator that names an existing executable file;
    // otherwise it keeps its text.
    if (lastSeparator(chosen) >= 0 && QFileInfo(chosen).isFile() && QFileInfo(chosen).isExecutable())
        m_create->txtIrfanView->setText(chosen);
}

} // namespace vtm
