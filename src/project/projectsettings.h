#pragma once

#include <QString>

namespace vtm {

// One field per project-file key; a field's name is its key. Flags are 0/1, choices the
// 0-based option index, qualities the JPEG quality negated (-100 is quality 100), colours
// blue * 65536 + green * 256 + red.
struct ProjectSettings {
    // [Settings], in the order the project file lists them.
    QString cboPattern;
    int chkBorder = 0;
    int chkBtnPrev = 0;
    int chkBtnNext = 0;
    int chkBtnIdx = 0;
    int chkConvertOPics = 0;
    int chkGenThumbnails = 0;
    int chkGFX = 0;
    int chkLinkPics = 1;
    int chkLinkWeb = 0;
    int chkMetaRef = 0;
    int chkNewWin = 0;
    int chkORelativity = 1;
    int chkPicInSite = 1;
    int chkPicsOwnFolder = 1;
    int chkRelativity = 0;
    int chkRelativityH2B = 0;
    int chkThumbsOnly = 0;
    int chkToolTips = 1;
    int chkShowFileName0 = 1;
    int chkShowFileName1 = 0;
    int chkUseJS = 0;
    int optBG = 0;
    bool ShowWizard = true;
    int optGFXConverter = 0;
    int optLanguage = 0;
    int optPattern = 0;
    int optSize = 0;
    int OPicQuality = -100;
    int TNQuality = -100;
    QString txtBaseName = QStringLiteral("index");
    QString txtBtnIdx;
    QString BGfx;
    QString txtBtnNext;
    QString txtBtnPrev;
    QString TextFont = QStringLiteral("Arial");
    QString txtIrfanView;
    QString txtLinkWeb;
    QString txtMaxPicsPerLine = QStringLiteral("3");
    QString txtMaxPicsPerPage = QStringLiteral("9");
    QString txtMetaRef = QStringLiteral("10");
    QString txtPattern;
    QString SaveDir;
    QString txtSize0 = QStringLiteral("75");
    QString txtSize1 = QStringLiteral("75");
    QString txtSize2 = QStringLiteral("25");
    QString txtSize3 = QStringLiteral("300");
    QString txtSize4 = QStringLiteral("300");
    int newTextColor = 0;
    int newBGColor = 16777215;
    QString txtTitle = QStringLiteral("Meine Bildergalerie");
    QString txtTNPrefix = QStringLiteral("tn_");
    int optDialog = 0;
    // Thumbnails also at twice their size, for high-density screens.
    int chkThumbs2x = 0;
    // Off unless a project asks: older projects keep giving the same gallery.
    int chkRemoveGPS = 0;   // "GPS-Daten aus veröffentlichten Bildern entfernen"
    int chkWriteAuthor = 0; // artist and copyright of the original into its converted copy

    // [JavaScript]: the popup window values.
    int chkAddressBox = 0;
    int chkNavBar = 0;
    int chkResizable = 1;
    int chkScrollBars = 0;
    int chkStatusBar = 0;
    QString PosX = QStringLiteral("100");
    QString PosY = QStringLiteral("100");

    // [FTP]
    QString Server;
    QString User;
    QString Pass;
    QString ServerDir;

    bool operator==(const ProjectSettings &) const = default;
};

} // namespace vtm
