// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vtm {

// One field per project-file key; a field's name is its key. Flags are 0/1, choices the
// 0-based option index, qualities the JPEG quality negated (-100 is quality 100), colours
// blue * 65536 + green * 256 + red.
struct ProjectSettings {
    // A new project's values: those the settings table names, else 0 and "".
    ProjectSettings();

    // [Settings], in the order the project file lists them.
    QString cboPattern;
    int chkBorder{};
    int chkBtnPrev{};
    int chkBtnNext{};
    int chkBtnIdx{};
    int chkConvertOPics{};
    int chkGenThumbnails{};
    int chkGFX{};
    int chkLinkPics{};
    int chkLinkWeb{};
    int chkMetaRef{};
    int chkNewWin{};
    int chkORelativity{};
    int chkPicInSite{};
    int chkPicsOwnFolder{};
    int chkRelativity{};
    int chkRelativityH2B{};
    int chkThumbsOnly{};
    int chkToolTips{};
    int chkShowFileName0{};
    int chkShowFileName1{};
    int chkUseJS{};
    int optBG{};
    bool ShowWizard{};
    int optGFXConverter{};
    int optLanguage{};
    int optPattern{};
    int optSize{};
    int OPicQuality{};
    int TNQuality{};
    QString txtBaseName;
    QString txtBtnIdx;
    QString BGfx;
    QString txtBtnNext;
    QString txtBtnPrev;
    QString TextFont;
    QString txtIrfanView;
    QString txtLinkWeb;
    QString txtMaxPicsPerLine;
    QString txtMaxPicsPerPage;
    QString txtMetaRef;
    QString txtPattern;
    QString SaveDir;
    QString txtSize0;
    QString txtSize1;
    QString txtSize2;
    QString txtSize3;
    QString txtSize4;
    int newTextColor{};
    int newBGColor{};
    QString txtTitle;
    QString txtTNPrefix;
    int optDialog{};
    // Thumbnails also at twice their size, for high-density screens.
    int chkThumbs2x{};
    // Off unless a project asks: older projects keep giving the same gallery.
    int chkRemoveGPS{};   // "GPS-Daten aus veröffentlichten Bildern entfernen"
    int chkWriteAuthor{}; // artist and copyright of the original into its converted copy
    // "Zusätzliche Bildformate" beside every JPEG: 0 none, 1 AVIF, 2 WebP, 3 AVIF and WebP.
    int optExtraFormats{};
    // "Kopien für jede Bildschirmgrösse": converted copies also at 1.5 and 2.5 times their size.
    int chkScreenCopies{};

    // [JavaScript]: the popup window values.
    int chkAddressBox{};
    int chkNavBar{};
    int chkResizable{};
    int chkScrollBars{};
    int chkStatusBar{};
    QString PosX;
    QString PosY;

    // [FTP]
    QString Server;
    QString User;
    QString Pass;
    QString ServerDir;
    // How many connections send files at once, 1 to 8.
    int Connections{};

    bool operator==(const ProjectSettings &) const = default;

private:
    struct Blank {};
    // Every field 0 or "": where the table's values are put in.
    explicit ProjectSettings(Blank);
    static const ProjectSettings &tableValues();
};

} // namespace vtm
