// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace vtm {

class ColorSwatch;
class TriStateCheckBox;

// The controls of the tab "Präsentation" ("fraMain(1)"). Every control's objectName is its name.
class PresentationTab : public QWidget {
    Q_OBJECT
public:
    // Builds the controls and sets each one's objectName to its member's name. The settings binder
    // looks a widget up by the name its table gives, so a renamed member or objectName leaves that
    // setting unbound and raises no error.
    explicit PresentationTab(QWidget *parent = nullptr);

    // The ids are the values QButtonGroup::checkedId() gives for each choice, and -1 while no
    // button of the group is checked.
    QButtonGroup *optSize = nullptr; // ids 0 "Pixel", 1 "Prozent des Originals"
    QLineEdit *txtSize[5] = {};
    QLabel *lblSize[5] = {}; // lblChoose(3), (4), (5), (24), (25)
    TriStateCheckBox *chkRelativity = nullptr;
    TriStateCheckBox *chkRelativityH2B = nullptr;
    QLineEdit *txtMaxPicsPerPage = nullptr;
    QLineEdit *txtMaxPicsPerLine = nullptr;
    TriStateCheckBox *chkPicsOwnFolder = nullptr;
    TriStateCheckBox *chkGenThumbnails = nullptr;
    QLabel *lblTNQuality = nullptr; // lblChoose(15)
    // Its bar scrTNQuality is found by partnerName, which drops the first three characters and
    // puts the prefix in front: "txt" + "TNQuality" becomes "scr" + "TNQuality". Renaming one of
    // the two without the other leaves the bar without its text.
    QLineEdit *txtTNQuality = nullptr;
    QScrollBar *scrTNQuality = nullptr;
    TriStateCheckBox *chkThumbsOnly = nullptr;
    QCheckBox *chkThumbs2x = nullptr;
    TriStateCheckBox *chkBorder = nullptr;
    TriStateCheckBox *chkConvertOPics = nullptr;
    TriStateCheckBox *chkORelativity = nullptr;
    QLabel *lblOPicQuality = nullptr; // lblChoose(23)
    // This is the same pairing as txtTNQuality: scrOPicQuality is this field's bar only because
    // the two names share "OPicQuality".
    QLineEdit *txtOPicQuality = nullptr;
    QScrollBar *scrOPicQuality = nullptr;
    QCheckBox *chkScreenCopies = nullptr;
    // ids 0 "Keine", 1 "AVIF", 2 "WebP", 3 "AVIF und WebP"
    QButtonGroup *optExtraFormats = nullptr;
    TriStateCheckBox *chkLinkWeb = nullptr;
    QLineEdit *txtLinkWeb = nullptr;
    TriStateCheckBox *chkMetaRef = nullptr;
    QLineEdit *txtMetaRef = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildThumbnailSize();
    QWidget *buildLayout();
    QWidget *buildThumbnailFiles();
    QWidget *buildOriginals();
    QWidget *buildExtraFormats();
    QWidget *buildLinks();
    void placeMetaRefField();
};

// The controls of the tab "Design" ("fraMain(2)").
class DesignTab : public QWidget {
    Q_OBJECT
public:
    explicit DesignTab(QWidget *parent = nullptr);

    QLineEdit *txtTitle = nullptr;
    // This is the swatch of txtTextColor by name ("pic" + "TextColor"). The binder writes the text
    // into the document as typed, and the swatch stands beside it as the colour's partner.
    ColorSwatch *picTextColor = nullptr;
    QLineEdit *txtTextColor = nullptr;
    QLineEdit *txtFont = nullptr;
    QButtonGroup *optBG = nullptr; // 0 "Farbe:", 1 "Grafik:"
    // This is the swatch of txtBGColor, found by the same naming rule as picTextColor.
    ColorSwatch *picBGColor = nullptr;
    QLineEdit *txtBGColor = nullptr;
    QLineEdit *txtBG = nullptr;
    QPushButton *cmdBG = nullptr;
    QButtonGroup *optLanguage = nullptr;
    TriStateCheckBox *chkBtnPrev = nullptr;
    QLineEdit *txtBtnPrev = nullptr;
    QPushButton *cmdBtnPrev = nullptr;
    TriStateCheckBox *chkBtnNext = nullptr;
    QLineEdit *txtBtnNext = nullptr;
    QPushButton *cmdBtnNext = nullptr;
    TriStateCheckBox *chkBtnIdx = nullptr;
    QLineEdit *txtBtnIdx = nullptr;
    QPushButton *cmdBtnIdx = nullptr;
    TriStateCheckBox *chkNewWin = nullptr;
    TriStateCheckBox *chkUseJS = nullptr;
    TriStateCheckBox *chkToolTips = nullptr;
    TriStateCheckBox *chkShowFileName[2] = {};
    TriStateCheckBox *chkPicInSite = nullptr;
    TriStateCheckBox *chkLinkPics = nullptr;

private:
    QWidget *buildPage();
    QWidget *buildBackground();
    QWidget *buildLanguage();
    QWidget *buildButtons();
    QWidget *buildLinks();
};

// The controls of the tab "Erstellen" ("fraMain(3)").
class CreateTab : public QWidget {
    Q_OBJECT
public:
    // Builds the controls as the other tabs do: a control's objectName is its member name, and the
    // settings table binds by that name.
    explicit CreateTab(QWidget *parent = nullptr);

    QButtonGroup *optPattern = nullptr; // 0 own template list, 1 a file of the user's
    QComboBox *cboPattern = nullptr;
    QLineEdit *txtPattern = nullptr;
    QPushButton *cmdPattern = nullptr;
    QLabel *lblBaseName = nullptr; // lblChoose(21)
    QLineEdit *txtBaseName = nullptr;
    QLabel *lblTNPrefix = nullptr; // lblChoose(19)
    QLineEdit *txtTNPrefix = nullptr;
    QButtonGroup *optGFXConverter = nullptr;
    QLineEdit *txtIrfanView = nullptr;
    QLabel *lblSaveDir = nullptr; // lblChoose(13)
    QLineEdit *txtSaveDir = nullptr;
    QPushButton *cmdSaveDir = nullptr;
    QCheckBox *chkRemoveGPS = nullptr;
    QCheckBox *chkWriteAuthor = nullptr;
    QLabel *lblProgBarPos = nullptr;
    QPushButton *cmdCreateGal = nullptr;
    // Makes the next run convert every picture again; not part of the project.
    QCheckBox *chkFullRebuild = nullptr;
    // Everything above the progress bar and the generate button.
    QWidget *content = nullptr;

private:
    QWidget *buildTemplate();
    QWidget *buildNames();
    QWidget *buildConverter();
    QWidget *buildTarget();
    QWidget *buildMetadata();
};

} // namespace vtm
