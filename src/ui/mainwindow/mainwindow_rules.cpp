// The rules between the settings controls: the widgets feed every change to SettingsRules and
// mirror what it holds; texts write their settings; the buttons run their dialogs.

#include "generator/designtemplate.h"
#include "project/colour.h"
#include "project/programfolder.h"
#include "project/settingsrules.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/tabs.h"
#include "ui/widgets/colorpicker.h"
#include "ui/widgets/colorswatch.h"
#include "ui/widgets/filedialog.h"
#include "ui/widgets/numberfield.h"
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

using B = SettingsRules::Box;
using C = SettingsRules::Control;
using G = SettingsRules::Group;

namespace {

const QString kTemplateFilter = QStringLiteral("Alle unterstützten Dateitypen (*.html, *.htm, *.vtmdesign)|"
                                               "*.html;*.htm;*.vtmdesign|"
                                               "HTML-Dateien (*.html, *.htm)|*.html;*.htm|"
                                               "Vignettarium Design-Dateien (*.vtmdesign)|*.vtmdesign|");
const QString kConverterFilter = QStringLiteral("IrfanView-Programmdatei (i_view32.exe)|i_view32.exe|"
                                                "Alle Programmdateien (*.exe)|*.exe|");
const QByteArray kSourceTag = tags::source.toLatin1();
// A template may show its thumbnails in a block of its own instead of the table.
const QByteArray kThumbTag = QByteArrayLiteral("<VIGNETTARIUM_THUMB>");

int lastSeparator(const QString &path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

// Looks for the template's source tag without holding a large file in memory.
bool fileContains(const QString &path, const QByteArray &needle)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray carry;
    while (!file.atEnd()) {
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
    connectBoxesAndOptions();
    connectTexts();
    connectButtons();
    mirrorRules();
}

void MainWindow::connectBoxesAndOptions()
{
    PresentationTab *p = m_presentation;
    DesignTab *d = m_design;
    CreateTab *c = m_create;
    m_boxWidgets = {p->chkRelativity,    p->chkRelativityH2B,   p->chkORelativity,     p->chkConvertOPics,
                    p->chkGenThumbnails, p->chkThumbsOnly,      p->chkPicsOwnFolder,   p->chkBorder,
                    p->chkLinkWeb,       p->chkMetaRef,         d->chkNewWin,          d->chkUseJS,
                    d->chkToolTips,      d->chkShowFileName[0], d->chkShowFileName[1], d->chkPicInSite,
                    d->chkLinkPics,      d->chkBtnPrev,         d->chkBtnNext,         d->chkBtnIdx};
    m_groupWidgets = {p->optSize, d->optBG, c->optPattern, c->optGFXConverter, d->optLanguage};
    m_controlWidgets = {{p->txtSize[0]},
                        {p->txtSize[1]},
                        {p->txtSize[2]},
                        {p->txtSize[3]},
                        {p->txtSize[4]},
                        {p->lblSize[0]},
                        {p->lblSize[1]},
                        {p->lblSize[2]},
                        {p->lblSize[3]},
                        {p->lblSize[4]},
                        {p->chkRelativity},
                        {p->chkRelativityH2B},
                        {p->chkORelativity},
                        {p->lblOPicQuality},
                        {p->txtOPicQuality},
                        {p->scrOPicQuality},
                        {p->lblTNQuality},
                        {p->txtTNQuality},
                        {p->scrTNQuality},
                        {p->chkThumbsOnly, p->chkThumbs2x},
                        {p->chkLinkWeb},
                        {p->txtLinkWeb},
                        {p->txtMetaRef},
                        {d->chkUseJS},
                        {d->chkPicInSite},
                        {d->chkLinkPics},
                        {d->chkShowFileName[1]},
                        {d->txtBtnPrev},
                        {d->cmdBtnPrev},
                        {d->txtBtnNext},
                        {d->cmdBtnNext},
                        {d->txtBtnIdx},
                        {d->cmdBtnIdx},
                        {c->cboPattern},
                        {c->txtPattern},
                        {c->cmdPattern},
                        {d->picBGColor},
                        {d->txtBGColor},
                        {d->txtBG},
                        {d->cmdBG},
                        {c->txtIrfanView}};
    Q_ASSERT(m_controlWidgets.size() == static_cast<int>(C::Count));

    for (int i = 0; i < m_boxWidgets.size(); ++i)
        connect(m_boxWidgets[i], &QCheckBox::stateChanged, this,
                [this, i](int state) { boxChanged(i, TriStateCheckBox::valueOf(Qt::CheckState(state))); });
    for (int g = 0; g < m_groupWidgets.size(); ++g)
        connect(m_groupWidgets[g], &QButtonGroup::idToggled, this, [this, g](int id, bool checked) {
            if (checked)
                optionChosen(g, id);
        });
}

void MainWindow::boxChanged(int box, int value)
{
    if (m_mirroring)
        return;
    m_rules->setLoadingFinished(m_project.LoadingFinished);
    m_rules->setBox(B(box), value);
    mirrorRules();
    runEffects();
}

void MainWindow::optionChosen(int group, int index)
{
    if (m_mirroring)
        return;
    m_rules->setLoadingFinished(m_project.LoadingFinished);
    m_rules->chooseOption(G(group), index);
    mirrorRules();
    runEffects();
}

void MainWindow::mirrorRules()
{
    m_mirroring = true;
    for (int i = 0; i < m_boxWidgets.size(); ++i) {
        const int value = m_rules->box(B(i));
        m_boxWidgets[i]->setValue(value);
        if (value != 2)
            m_project.Settings.*SettingsRules::field(B(i)) = value;
    }
    for (int g = 0; g < m_groupWidgets.size(); ++g) {
        const int index = m_rules->option(G(g));
        if (QAbstractButton *button = m_groupWidgets[g]->button(index))
            button->setChecked(true);
        m_project.Settings.*SettingsRules::field(G(g)) = index;
    }
    for (int i = 0; i < m_controlWidgets.size(); ++i)
        for (QWidget *w : m_controlWidgets[i])
            w->setEnabled(m_rules->enabled(C(i)));
    m_mirroring = false;
}

void MainWindow::runEffects()
{
    const SettingsRules::Effects effects = m_rules->takeEffects();
    if (effects.modified)
        markModified();
    if (effects.openPopupSettings && m_popupSettingsHook)
        m_popupSettingsHook();
    if (effects.chooseConverterProgram && !QFileInfo(m_create->txtIrfanView->text()).isFile())
        chooseConverterProgram();
}

void MainWindow::connectTexts()
{
    PresentationTab *p = m_presentation;
    DesignTab *d = m_design;
    CreateTab *c = m_create;

    // Every text writes its setting; the number fields through their rule.
    for (const auto &[field, setting] : textSettings())
        connect(field, &QLineEdit::textChanged, this, [this, field = field, setting = setting] {
            m_project.Settings.*setting = field->text();
            markModified();
        });
    // The five size fields share one last accepted text; the other number fields keep their own.
    auto *sizes = new NumberFieldGroup(this);
    for (QLineEdit *field : p->txtSize) {
        sizes->add(field);
        allowDigitKeysOnly(field);
    }
    for (QLineEdit *field : {p->txtMaxPicsPerPage, p->txtMaxPicsPerLine, p->txtMetaRef})
        (new NumberFieldGroup(this))->add(field);
    allowDigitKeysOnly(p->txtMaxPicsPerPage);
    allowDigitKeysOnly(p->txtMaxPicsPerLine);

    for (const auto &[box, setting] : flagSettings())
        connect(box, &QCheckBox::toggled, this, [this, setting = setting](bool on) {
            m_project.Settings.*setting = on ? 1 : 0;
            markModified();
        });

    connect(d->txtTextColor, &QLineEdit::textChanged, this, [this] { textColorChanged(false); });
    connect(d->txtBGColor, &QLineEdit::textChanged, this, [this] { textColorChanged(true); });
    connect(c->cboPattern, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        m_project.Settings.cboPattern = text;
        markModified();
    });
    connect(p->scrTNQuality, &QScrollBar::valueChanged, this,
            [this](int v) { qualityChanged(m_presentation->txtTNQuality, v, &ProjectSettings::TNQuality); });
    connect(p->scrOPicQuality, &QScrollBar::valueChanged, this, [this](int v) {
        qualityChanged(m_presentation->txtOPicQuality, v, &ProjectSettings::OPicQuality);
    });
}

QList<std::pair<QLineEdit *, QString ProjectSettings::*>> MainWindow::textSettings() const
{
    PresentationTab *p = m_presentation;
    DesignTab *d = m_design;
    CreateTab *c = m_create;
    return {{p->txtSize[0], &ProjectSettings::txtSize0},
            {p->txtSize[1], &ProjectSettings::txtSize1},
            {p->txtSize[2], &ProjectSettings::txtSize2},
            {p->txtSize[3], &ProjectSettings::txtSize3},
            {p->txtSize[4], &ProjectSettings::txtSize4},
            {p->txtMaxPicsPerPage, &ProjectSettings::txtMaxPicsPerPage},
            {p->txtMaxPicsPerLine, &ProjectSettings::txtMaxPicsPerLine},
            {p->txtMetaRef, &ProjectSettings::txtMetaRef},
            {p->txtLinkWeb, &ProjectSettings::txtLinkWeb},
            {d->txtTitle, &ProjectSettings::txtTitle},
            {d->txtFont, &ProjectSettings::TextFont},
            {d->txtBG, &ProjectSettings::BGfx},
            {d->txtBtnPrev, &ProjectSettings::txtBtnPrev},
            {d->txtBtnNext, &ProjectSettings::txtBtnNext},
            {d->txtBtnIdx, &ProjectSettings::txtBtnIdx},
            {c->txtPattern, &ProjectSettings::txtPattern},
            {c->txtBaseName, &ProjectSettings::txtBaseName},
            {c->txtTNPrefix, &ProjectSettings::txtTNPrefix},
            {c->txtIrfanView, &ProjectSettings::txtIrfanView},
            {c->txtSaveDir, &ProjectSettings::SaveDir}};
}

QList<std::pair<QCheckBox *, int ProjectSettings::*>> MainWindow::flagSettings() const
{
    return {{m_create->chkRemoveGPS, &ProjectSettings::chkRemoveGPS},
            {m_create->chkWriteAuthor, &ProjectSettings::chkWriteAuthor}};
}

// The controls are what the user sees; after a project is placed the settings say the same,
// also where a control already showed a placed value and so reported no change.
void MainWindow::settingsFromControls()
{
    ProjectSettings &s = m_project.Settings;
    for (const auto &[field, setting] : textSettings())
        s.*setting = field->text();
    for (const auto &[box, setting] : flagSettings())
        s.*setting = box->isChecked() ? 1 : 0;
    s.newTextColor = colourValue(m_design->txtTextColor->text());
    s.newBGColor = colourValue(m_design->txtBGColor->text());
    s.TNQuality = m_presentation->scrTNQuality->value();
    s.OPicQuality = m_presentation->scrOPicQuality->value();
    s.cboPattern = m_create->cboPattern->currentText();
}

void MainWindow::qualityChanged(QLineEdit *text, int value, int ProjectSettings::*field)
{
    m_project.Settings.*field = value;
    text->setText(QString::number(-value));
    if (text->isVisible() && text->isEnabled())
        text->setFocus(Qt::OtherFocusReason);
    markModified();
}

void MainWindow::textColorChanged(bool background)
{
    QLineEdit *text = background ? m_design->txtBGColor : m_design->txtTextColor;
    const int value = colourValue(text->text());
    (background ? m_design->picBGColor : m_design->picTextColor)->setColorValue(value);
    (background ? m_project.Settings.newBGColor : m_project.Settings.newTextColor) = value;
    markModified();
}

MainWindow::RunTexts MainWindow::runTexts() const
{
    const bool colour = m_rules->option(G::BG) == 0;
    return RunTexts{m_design->txtTextColor->text(), colour ? m_design->txtBGColor->text() : QString(),
                    colour ? QString() : m_design->txtBG->text(), m_design->txtFont->text()};
}

ColorPicker *MainWindow::colorPicker()
{
    if (!m_colorPicker) {
        m_colorPicker = new ColorPicker(this);
        connect(m_colorPicker, &ColorPicker::colorPicked, this, &MainWindow::colorPicked);
    }
    return m_colorPicker;
}

void MainWindow::showColorPicker(int usage)
{
    ColorPicker *picker = colorPicker();
    picker->setColorUsage(usage);
    picker->showOverOwner();
}

void MainWindow::colorPicked(int value, int usage)
{
    const bool background = usage == 0;
    (background ? m_design->picBGColor : m_design->picTextColor)->setColorValue(value);
    (background ? m_design->txtBGColor : m_design->txtTextColor)->setText(colourText(value));
    markModified();
}

void MainWindow::connectButtons()
{
    PresentationTab *p = m_presentation;
    connect(p->chkThumbs2x, &QCheckBox::toggled, this, [this](bool on) {
        m_project.Settings.chkThumbs2x = on ? 1 : 0;
        markModified();
    });
    DesignTab *d = m_design;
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
    FileDialog &dialog = FileDialog::instance();
    dialog.Flag_AllowMultiselect = false;
    dialog.Flag_Explorer = true;
    dialog.Flag_FileMustExist = true;
    dialog.FileName.clear();
    dialog.InitDir = initDir;
    dialog.Filter = FileDialog::pictureFilter();
    dialog.ShowOpen(this);
    field->setText(dialog.FileName);
}

void MainWindow::chooseTemplate()
{
    FileDialog &dialog = FileDialog::instance();
    dialog.Flag_AllowMultiselect = false;
    dialog.Flag_Explorer = true;
    dialog.Flag_FileMustExist = true;
    dialog.FileName.clear();
    dialog.InitDir = programFolder() + QStringLiteral("/vtmdesign/");
    dialog.Filter = kTemplateFilter;
    dialog.ShowOpen(this);
    const QString path = dialog.FileName;
    m_create->txtPattern->setText(path);
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        m_create->txtPattern->clear();
        return;
    }
    if (fileContains(path, kSourceTag) || fileContains(path, kThumbTag))
        return;
    const auto answer = m_prompter->askYesNoCancel(QStringLiteral(
        "Bei der ausgewählten Datei scheint es sich um keine gültige Vignettarium-Designvorlage zu "
        "handeln. Wenn Sie eigene Vorlagen erstellen möchten, so lesen Sie bitte zunächst den "
        "entsprechenden Abschnitt in der Vignettarium-Hilfedatei.\r\n\r\n"
        "Soll die Vignettarium-Hilfedatei nun geöffnet werden?"));
    if (answer == Prompter::Answer::Yes)
        m_opener->openDocument(programFolder() + QStringLiteral("/help/index.html"));
}

void MainWindow::chooseSaveDir()
{
    FolderDialog &dialog = FolderDialog::instance();
    dialog.Caption = QStringLiteral("Verzeichnisauswahl Galerie");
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
    FileDialog &dialog = FileDialog::instance();
    dialog.Flag_AllowMultiselect = false;
    dialog.Flag_Explorer = true;
    dialog.Flag_FileMustExist = true;
    dialog.FileName = QStringLiteral("i_view32.exe");
    const QString current = m_create->txtIrfanView->text();
    const int cut = lastSeparator(current);
    dialog.InitDir =
        current.isEmpty() ? QString() : (cut >= 0 ? current.left(cut + 1) : current + QLatin1Char('/'));
    dialog.Filter = kConverterFilter;
    dialog.ShowOpen(this);
    const QString chosen = dialog.FileName;
    if (lastSeparator(chosen) >= 0 && QFileInfo(chosen).isFile())
        m_create->txtIrfanView->setText(chosen);
}

} // namespace vtm
