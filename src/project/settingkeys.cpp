#include "settingkeys.h"

#include <array>

namespace vtm {

namespace {

using PS = ProjectSettings;

constexpr SettingKey flag(const char *section, const char *key, int PS::*field)
{
    return {section, key, ValueForm::Flag, 2, field, nullptr, nullptr};
}
constexpr SettingKey choice(const char *key, int options, int PS::*field)
{
    return {"Settings", key, ValueForm::Choice, options, field, nullptr, nullptr};
}
constexpr SettingKey number(const char *key, ValueForm form, int PS::*field)
{
    return {"Settings", key, form, 0, field, nullptr, nullptr};
}
constexpr SettingKey text(const char *section, const char *key, QString PS::*field)
{
    return {section, key, ValueForm::Text, 0, nullptr, field, nullptr};
}

constexpr SettingKey newer(SettingKey key)
{
    key.newer = true;
    return key;
}

constexpr SettingKey numberText(const char *section, const char *key, int maxLength, QString PS::*field)
{
    return {section, key, ValueForm::NumberText, 0, nullptr, field, nullptr, maxLength};
}

constexpr const char *S = "Settings";
constexpr const char *F = "FTP";
constexpr const char *J = "JavaScript";

const std::array kKeys = {
    text(S, "cboPattern", &PS::cboPattern),
    flag(S, "chkBorder", &PS::chkBorder),
    flag(S, "chkBtnPrev", &PS::chkBtnPrev),
    flag(S, "chkBtnNext", &PS::chkBtnNext),
    flag(S, "chkBtnIdx", &PS::chkBtnIdx),
    flag(S, "chkConvertOPics", &PS::chkConvertOPics),
    flag(S, "chkGenThumbnails", &PS::chkGenThumbnails),
    flag(S, "chkGFX", &PS::chkGFX),
    flag(S, "chkLinkPics", &PS::chkLinkPics),
    flag(S, "chkLinkWeb", &PS::chkLinkWeb),
    flag(S, "chkMetaRef", &PS::chkMetaRef),
    flag(S, "chkNewWin", &PS::chkNewWin),
    flag(S, "chkORelativity", &PS::chkORelativity),
    flag(S, "chkPicInSite", &PS::chkPicInSite),
    flag(S, "chkPicsOwnFolder", &PS::chkPicsOwnFolder),
    flag(S, "chkRelativity", &PS::chkRelativity),
    flag(S, "chkRelativityH2B", &PS::chkRelativityH2B),
    flag(S, "chkThumbsOnly", &PS::chkThumbsOnly),
    flag(S, "chkToolTips", &PS::chkToolTips),
    flag(S, "chkShowFileName0", &PS::chkShowFileName0),
    flag(S, "chkShowFileName1", &PS::chkShowFileName1),
    flag(S, "chkUseJS", &PS::chkUseJS),
    choice("optBG", 2, &PS::optBG),
    SettingKey{S, "ShowWizard", ValueForm::Boolean, 0, nullptr, nullptr, &PS::ShowWizard},
    choice("optGFXConverter", 3, &PS::optGFXConverter),
    choice("optLanguage", 4, &PS::optLanguage),
    choice("optPattern", 2, &PS::optPattern),
    choice("optSize", 2, &PS::optSize),
    number("OPicQuality", ValueForm::Quality, &PS::OPicQuality),
    number("TNQuality", ValueForm::Quality, &PS::TNQuality),
    text(S, "txtBaseName", &PS::txtBaseName),
    text(S, "txtBtnIdx", &PS::txtBtnIdx),
    text(S, "BGfx", &PS::BGfx),
    text(S, "txtBtnNext", &PS::txtBtnNext),
    text(S, "txtBtnPrev", &PS::txtBtnPrev),
    text(S, "TextFont", &PS::TextFont),
    text(S, "txtIrfanView", &PS::txtIrfanView),
    text(S, "txtLinkWeb", &PS::txtLinkWeb),
    numberText(S, "txtMaxPicsPerLine", 3, &PS::txtMaxPicsPerLine),
    numberText(S, "txtMaxPicsPerPage", 3, &PS::txtMaxPicsPerPage),
    numberText(S, "txtMetaRef", 4, &PS::txtMetaRef),
    text(S, "txtPattern", &PS::txtPattern),
    text(S, "SaveDir", &PS::SaveDir),
    numberText(S, "txtSize0", 3, &PS::txtSize0),
    numberText(S, "txtSize1", 3, &PS::txtSize1),
    numberText(S, "txtSize2", 3, &PS::txtSize2),
    numberText(S, "txtSize3", 4, &PS::txtSize3),
    numberText(S, "txtSize4", 4, &PS::txtSize4),
    number("newTextColor", ValueForm::Colour, &PS::newTextColor),
    number("newBGColor", ValueForm::Colour, &PS::newBGColor),
    text(S, "txtTitle", &PS::txtTitle),
    text(S, "txtTNPrefix", &PS::txtTNPrefix),
    choice("optDialog", 3, &PS::optDialog),
    newer(flag(S, "chkThumbs2x", &PS::chkThumbs2x)),
    newer(flag(S, "chkRemoveGPS", &PS::chkRemoveGPS)),
    newer(flag(S, "chkWriteAuthor", &PS::chkWriteAuthor)),

    text(F, "Pass", &PS::Pass),
    text(F, "Server", &PS::Server),
    text(F, "ServerDir", &PS::ServerDir),
    text(F, "User", &PS::User),

    flag(J, "chkAddressBox", &PS::chkAddressBox),
    flag(J, "chkNavBar", &PS::chkNavBar),
    flag(J, "chkResizable", &PS::chkResizable),
    flag(J, "chkScrollBars", &PS::chkScrollBars),
    flag(J, "chkStatusBar", &PS::chkStatusBar),
    numberText(J, "PosX", 4, &PS::PosX),
    numberText(J, "PosY", 4, &PS::PosY),
};

static_assert(kKeys.size() == kSettingsSectionKeys + 4 + 7);

bool inRange(const SettingKey &key, int v)
{
    switch (key.form) {
    case ValueForm::Flag:
    case ValueForm::Choice:
        return v >= 0 && v < key.options;
    case ValueForm::Quality:
        return v >= -100 && v <= 0;
    case ValueForm::Colour:
        return v >= 0 && v <= 0xFFFFFF;
    case ValueForm::Boolean:
    case ValueForm::Text:
    case ValueForm::NumberText:
        break;
    }
    return true;
}

} // namespace

std::span<const SettingKey> settingKeys()
{
    return kKeys;
}

const SettingKey &settingKey(QString ProjectSettings::*field)
{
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

QString storedText(const ProjectSettings &settings, const SettingKey &key)
{
    if (key.text)
        return settings.*key.text;
    if (key.boolean)
        return settings.*key.boolean ? QStringLiteral("True") : QStringLiteral("False");
    return QString::number(settings.*key.number);
}

void applyStoredText(ProjectSettings &settings, const SettingKey &key, const QString &text)
{
    if (key.text) {
        settings.*key.text = text;
        return;
    }
    const QString t = text.trimmed();
    if (key.boolean) {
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
    bool ok = false;
    const int v = t.toInt(&ok);
    if (ok && inRange(key, v))
        settings.*key.number = v;
}

} // namespace vtm
