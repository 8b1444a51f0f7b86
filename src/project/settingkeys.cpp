// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingkeys.h"

#include "project/numbertext.h"

#include <array>

namespace vtm {

namespace {

using PS = ProjectSettings;

constexpr SettingKey flag(const char *section, const char *key, int PS::*field)
{
    // Two options, so inRange accepts only 0 and 1.
    return {section, key, ValueForm::Flag, 2, field, nullptr, nullptr};
}
constexpr SettingKey choice(const char *key, int options, int PS::*field)
{
    // Choices always lie in "Settings"; `options` bounds the index in inRange and in
    // settingHelpEntry.
    return {"Settings", key, ValueForm::Choice, options, field, nullptr, nullptr};
}
// The JPEG quality negated, from 100 to 0.
constexpr SettingKey quality(const char *key, int PS::*field)
{
    // The braces fill the members in declaration order: maxLength 0, newer false, minimum -100,
    // maximum 0. So "-75" is accepted and "-101" or "5" leave the field as it is.
    return {"Settings", key, ValueForm::Quality, 0, field, nullptr, nullptr, 0, false, -100, 0};
}
// Shown as "#RRGGBB".
constexpr SettingKey colour(const char *key, int PS::*field)
{
    // maxLength 7 fits "#RRGGBB"; the range runs from 0 to 0xFFFFFF (16777215), so the white value
    // that newBGColor starts as fits.
    return {"Settings", key, ValueForm::Colour, 0, field, nullptr, nullptr, 7, false, 0, 0xFFFFFF};
}
constexpr SettingKey text(const char *section, const char *key, QString PS::*field)
{
    // Text rows have no range: applyStoredText copies the text unchanged.
    return {section, key, ValueForm::Text, 0, nullptr, field, nullptr};
}

constexpr int digitsOf(int n)
{
    // Counts decimal digits by dividing by ten: 8 gives 1 and 100 gives 3.
    return n < 10 ? 1 : 1 + digitsOf(n / 10);
}
// A whole number from minimum (at least 0) to maximum.
constexpr SettingKey count(const char *section, const char *key, int minimum, int maximum, int PS::*field)
{
    // The field width follows from the maximum: Connections, from 1 to 8, takes one character.
    SettingKey k{section, key, ValueForm::Count, 0, field, nullptr, nullptr};
    k.maxLength = digitsOf(maximum);
    k.minimum = minimum;
    k.maximum = maximum;
    return k;
}

constexpr SettingKey newer(SettingKey key)
{
    // Takes the row by value and returns a changed copy, so it wraps a whole row built by another
    // maker before the chained calls.
    key.newer = true;
    return key;
}

constexpr SettingKey numberText(const char *section, const char *key, int maxLength, QString PS::*field)
{
    // maxLength is set, but NumberText has no range, so any stored text is kept; the length only
    // limits what the widget takes.
    return {section, key, ValueForm::NumberText, 0, nullptr, field, nullptr, maxLength};
}

constexpr const char *S = "Settings";
constexpr const char *F = "FTP";
constexpr const char *J = "JavaScript";

// Every maker returns a changed copy, so each chain builds one row. A row without startsAs starts
// as 0, False or "" because tableValues starts from a blank object. A row without a help number
// gets -1, and optDialog, which is never shown, has no widget.
const std::array kKeys = {
    text(S, "cboPattern", &PS::cboPattern).shown(61),
    flag(S, "chkBorder", &PS::chkBorder).shown(16),
    flag(S, "chkBtnPrev", &PS::chkBtnPrev).shown(27),
    flag(S, "chkBtnNext", &PS::chkBtnNext).shown(27),
    flag(S, "chkBtnIdx", &PS::chkBtnIdx).shown(27),
    flag(S, "chkConvertOPics", &PS::chkConvertOPics).shown(42),
    flag(S, "chkGenThumbnails", &PS::chkGenThumbnails).shown(13),
    flag(S, "chkGFX", &PS::chkGFX).shown(3),
    flag(S, "chkLinkPics", &PS::chkLinkPics).shown(34).startsAs("1"),
    flag(S, "chkLinkWeb", &PS::chkLinkWeb).shown(17),
    flag(S, "chkMetaRef", &PS::chkMetaRef).shown(19),
    flag(S, "chkNewWin", &PS::chkNewWin).shown(28),
    flag(S, "chkORelativity", &PS::chkORelativity).shown(45).startsAs("1"),
    flag(S, "chkPicInSite", &PS::chkPicInSite).shown(33).startsAs("1"),
    flag(S, "chkPicsOwnFolder", &PS::chkPicsOwnFolder).shown(12).startsAs("1"),
    flag(S, "chkRelativity", &PS::chkRelativity).shown(9),
    flag(S, "chkRelativityH2B", &PS::chkRelativityH2B).shown(54),
    flag(S, "chkThumbsOnly", &PS::chkThumbsOnly).shown(15),
    flag(S, "chkToolTips", &PS::chkToolTips).shown(30).startsAs("1"),
    flag(S, "chkShowFileName0", &PS::chkShowFileName0).shownAs("chkShowFileName(0)", 31).startsAs("1"),
    flag(S, "chkShowFileName1", &PS::chkShowFileName1).shownAs("chkShowFileName(1)", 32),
    flag(S, "chkUseJS", &PS::chkUseJS).shown(29),
    choice("optBG", 2, &PS::optBG).shown(24),
    SettingKey{S, "ShowWizard", ValueForm::Boolean, 0, nullptr, nullptr, &PS::ShowWizard}.startsAs("True"),
    choice("optGFXConverter", 3, &PS::optGFXConverter).shown(50),
    choice("optLanguage", 4, &PS::optLanguage).shown(),
    choice("optPattern", 2, &PS::optPattern).shown(35),
    choice("optSize", 2, &PS::optSize).shown(),
    quality("OPicQuality", &PS::OPicQuality)
        .shownAs("txtOPicQuality", 14)
        .startsAs("-100")
        .labelled("lblChoose(23)"),
    quality("TNQuality", &PS::TNQuality)
        .shownAs("txtTNQuality", 14)
        .startsAs("-100")
        .labelled("lblChoose(15)"),
    text(S, "txtBaseName", &PS::txtBaseName).shown(38).startsAs("index").labelled("lblChoose(21)"),
    text(S, "txtBtnIdx", &PS::txtBtnIdx).shown(60),
    text(S, "BGfx", &PS::BGfx).shownAs("txtBG", 25),
    text(S, "txtBtnNext", &PS::txtBtnNext).shown(60),
    text(S, "txtBtnPrev", &PS::txtBtnPrev).shown(60),
    text(S, "TextFont", &PS::TextFont).shownAs("txtFont", 23).startsAs("Arial").labelled("lblChoose(18)"),
    text(S, "txtIrfanView", &PS::txtIrfanView).shown(53),
    text(S, "txtLinkWeb", &PS::txtLinkWeb).shown(18),
    numberText(S, "txtMaxPicsPerLine", 3, &PS::txtMaxPicsPerLine)
        .shown(11)
        .digits()
        .startsAs("3")
        .labelled("lblChoose(10)"),
    numberText(S, "txtMaxPicsPerPage", 3, &PS::txtMaxPicsPerPage)
        .shown(10)
        .digits()
        .startsAs("9")
        .labelled("lblChoose(8)"),
    numberText(S, "txtMetaRef", 4, &PS::txtMetaRef).shown(19).startsAs("10"),
    text(S, "txtPattern", &PS::txtPattern).shown(37),
    text(S, "SaveDir", &PS::SaveDir).shownAs("txtSaveDir"),
    numberText(S, "txtSize0", 3, &PS::txtSize0)
        .shownAs("txtSize(0)", 6)
        .digits(true)
        .startsAs("75")
        .labelled("lblChoose(3)"),
    numberText(S, "txtSize1", 3, &PS::txtSize1)
        .shownAs("txtSize(1)", 7)
        .digits(true)
        .startsAs("75")
        .labelled("lblChoose(4)"),
    numberText(S, "txtSize2", 3, &PS::txtSize2)
        .shownAs("txtSize(2)", 8)
        .digits(true)
        .startsAs("25")
        .labelled("lblChoose(5)"),
    numberText(S, "txtSize3", 4, &PS::txtSize3)
        .shownAs("txtSize(3)", 44)
        .digits(true)
        .startsAs("300")
        .labelled("lblChoose(24)"),
    numberText(S, "txtSize4", 4, &PS::txtSize4)
        .shownAs("txtSize(4)", 43)
        .digits(true)
        .startsAs("300")
        .labelled("lblChoose(25)"),
    colour("newTextColor", &PS::newTextColor).shownAs("txtTextColor", 22),
    colour("newBGColor", &PS::newBGColor).shownAs("txtBGColor", 22).startsAs("16777215"),
    text(S, "txtTitle", &PS::txtTitle).shown(20).startsAs("Meine Bildergalerie"),
    text(S, "txtTNPrefix", &PS::txtTNPrefix).shown(39).startsAs("tn_").labelled("lblChoose(19)"),
    choice("optDialog", 3, &PS::optDialog),
    newer(flag(S, "chkThumbs2x", &PS::chkThumbs2x)).shown(55),
    newer(flag(S, "chkRemoveGPS", &PS::chkRemoveGPS)).shown(56),
    newer(flag(S, "chkWriteAuthor", &PS::chkWriteAuthor)).shown(57),
    newer(choice("optExtraFormats", 4, &PS::optExtraFormats)).shown(62),
    newer(flag(S, "chkScreenCopies", &PS::chkScreenCopies)).shown(94),

    text(F, "Pass", &PS::Pass).shownAs("txtPass", 77),
    text(F, "Server", &PS::Server).shownAs("txtServer", 75),
    text(F, "ServerDir", &PS::ServerDir).shownAs("txtServerDir", 78),
    text(F, "User", &PS::User).shownAs("txtUser", 76),
    newer(count(F, "Connections", 1, 8, &PS::Connections)).shownAs("txtConnections", 66).startsAs("4"),

    flag(J, "chkAddressBox", &PS::chkAddressBox).shown(67),
    flag(J, "chkNavBar", &PS::chkNavBar).shown(68),
    flag(J, "chkResizable", &PS::chkResizable).shown(69).startsAs("1"),
    flag(J, "chkScrollBars", &PS::chkScrollBars).shown(70),
    flag(J, "chkStatusBar", &PS::chkStatusBar).shown(71),
    numberText(J, "PosX", 4, &PS::PosX).shownAs("txtJSPos(0)", 72).startsAs("100").keptAsIs(),
    numberText(J, "PosY", 4, &PS::PosY).shownAs("txtJSPos(1)", 72).startsAs("100").keptAsIs(),
};

// 58 "Settings" rows plus 5 "FTP" and 7 "JavaScript" rows; adding or removing a row without
// changing kSettingsSectionKeys stops the build.
static_assert(kKeys.size() == kSettingsSectionKeys + 5 + 7);

bool inRange(const SettingKey &key, int v)
{
    // Only number fields reach this check. Boolean, Text and NumberText accept everything here.
    switch (key.form) {
    case ValueForm::Flag:
    case ValueForm::Choice:
        // For example, optGFXConverter with 3 options accepts 0, 1 and 2.
        return v >= 0 && v < key.options;
    case ValueForm::Quality:
    case ValueForm::Colour:
    case ValueForm::Count:
        return v >= key.minimum && v <= key.maximum;
    case ValueForm::Boolean:
    case ValueForm::Text:
    case ValueForm::NumberText:
        break;
    }
    return true;
}

} // namespace

// Leaves every field at its member initializer: 0, false or "".
ProjectSettings::ProjectSettings(Blank) {}

// Delegates to the copy constructor, so a new project copies the values built once below.
ProjectSettings::ProjectSettings() : ProjectSettings(tableValues()) {}

// Read from the table once; every new project copies them.
const ProjectSettings &ProjectSettings::tableValues()
{
    // Each row's initial text goes through applyStoredText, the same parser a project file uses.
    // "True" sets ShowWizard and "-100" passes the quality range. An initial text the parser
    // rejects would leave the field at 0 or "".
    static const ProjectSettings values = [] {
        ProjectSettings s{Blank{}};
        for (const SettingKey &key : kKeys)
            if (key.initial)
                applyStoredText(s, key, QString::fromUtf8(key.initial));
        return s;
    }();
    return values;
}

std::span<const SettingKey> settingKeys()
{
    return kKeys;
}

const SettingKey &settingKey(QString ProjectSettings::*field)
{
    // A linear search by member pointer. Rows of another type hold null there, which never equals
    // a real field. Every field is expected to have a row, so the end is marked unreachable.
    for (const SettingKey &key : kKeys)
        if (key.text == field)
            return key;
    Q_UNREACHABLE();
}

const SettingKey &settingKey(int ProjectSettings::*field)
{
    for (const SettingKey &key : kKeys)
        if (key.number == field)
            return key;
    Q_UNREACHABLE();
}

const SettingKey &settingKey(bool ProjectSettings::*field)
{
    for (const SettingKey &key : kKeys)
        if (key.boolean == field)
            return key;
    Q_UNREACHABLE();
}

int settingHelpEntry(const QString &objectName)
{
    for (const SettingKey &key : kKeys) {
        // Rows without a help entry are skipped, so optLanguage, shown without one, never matches.
        if (key.help < 0)
            continue;
        // An exact label name wins. Widget names match by prefix, and the rest decides between the
        // widget itself and a choice's option button.
        if (key.label && objectName == QLatin1String(key.label))
            return key.help;
        if (!key.widget || !objectName.startsWith(QLatin1String(key.widget)))
            continue;
        const QStringView rest = QStringView(objectName).mid(qstrlen(key.widget));
        if (rest.isEmpty())
            return key.help;
        // Example: "optBG(1)" leaves the rest "(1)" and gives 24 + 1 = 25. A rest that names no
        // option, such as "X", moves on to the next row.
        if (key.form == ValueForm::Choice)
            for (int i = 0; i < key.options; ++i)
                if (rest == QStringLiteral("(%1)").arg(i))
                    return key.help + i;
    }
    return -1;
}

QString storedText(const ProjectSettings &settings, const SettingKey &key)
{
    // Exactly one member pointer is set, so text is tried first, then boolean, and the int field
    // is the fallback.
    if (key.text)
        return settings.*key.text;
    if (key.boolean)
        return settings.*key.boolean ? QStringLiteral("True") : QStringLiteral("False");
    return QString::number(settings.*key.number);
}

void applyStoredText(ProjectSettings &settings, const SettingKey &key, const QString &text)
{
    // Text and NumberText fields keep their text untrimmed and unchecked, spaces included.
    if (key.text) {
        settings.*key.text = text;
        return;
    }
    // Trimmed, so " 1 " reads as 1.
    const QString t = text.trimmed();
    if (key.boolean) {
        // "true" and "false" are accepted in any case, else any number: "0" gives false and "-1"
        // or "2.5" give true. Other text leaves the field as it is.
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            settings.*key.boolean = true;
        } else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            settings.*key.boolean = false;
        } else {
            bool ok = false;
            const double v = t.toDouble(&ok);
            if (ok)
                settings.*key.boolean = v != 0;
        }
        return;
    }
    // When wholeNumber gives no value, or the value is outside the row's range, the field keeps
    // what it held. For example, chkBorder "2" changes nothing.
    const std::optional<int> v = wholeNumber(t);
    if (v && inRange(key, *v))
        settings.*key.number = *v;
}

} // namespace vtm
