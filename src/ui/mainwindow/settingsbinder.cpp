// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/settingsbinder.h"

#include "project/colour.h"
#include "project/settingkeys.h"
#include "ui/mainwindow/tabwidgets.h"
#include "ui/widgets/colorswatch.h"
#include "ui/widgets/numberfield.h"
#include "ui/widgets/tristatecheckbox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QScrollBar>

namespace vtm {

using B = SettingsRules::Box;
using G = SettingsRules::Group;

namespace {

int ruleBoxOf(int ProjectSettings::*field)
{
    // Searches all rule boxes for the one whose field pointer matches; −1 means no box rule
    // governs this field.
    for (int b = 0; b < int(B::Count); ++b)
        if (SettingsRules::field(B(b)) == field)
            return b;
    return -1;
}

int ruleGroupOf(int ProjectSettings::*field)
{
    // The same search over the rule groups; −1 makes bindRow treat the button group as a plain
    // group.
    for (int g = 0; g < int(G::Count); ++g)
        if (SettingsRules::field(G(g)) == field)
            return g;
    return -1;
}

// A quality's bar or a colour's swatch, beside its text.
template <class T> T *partnerOf(const QLineEdit *text, const char *prefix)
{
    // The partner is a sibling with the same parent, found by the name partnerName builds from the
    // text's name; qualityBar names the bars with "scr".
    T *partner =
        text->parent()->findChild<T *>(tabwidgets::partnerName(text->objectName(), QLatin1String(prefix)));
    Q_ASSERT(partner);
    return partner;
}

void placeQuality(QScrollBar *bar, int value)
{
    // setValue emits valueChanged only when the value changes, so an equal value is emitted by
    // hand. A bar already at −80 that is placed at −80 thus still writes "80" into its text and
    // the setting.
    if (bar->value() == value)
        Q_EMIT bar->valueChanged(value); // the text beside it follows even when the bar stays
    else
        bar->setValue(value);
}

} // namespace

// Uses rules held elsewhere, which must outlive the binder.
SettingsBinder::SettingsBinder(ProjectDocument &document, SettingsRules &rules, QObject *parent)
    : QObject(parent), m_document(document), m_project(document.project()), m_rules(rules)
{
}

// Makes rules of its own; m_rules then refers to the owned instance.
SettingsBinder::SettingsBinder(ProjectDocument &document, QObject *parent)
    : QObject(parent), m_document(document), m_project(document.project()),
      m_ownRules(std::make_unique<SettingsRules>()), m_rules(*m_ownRules)
{
}

void SettingsBinder::bind(std::initializer_list<QWidget *> roots)
{
    // Keys without a widget name are skipped and stay unbound; place copies them straight from the
    // placed settings.
    for (const SettingKey &key : settingKeys()) {
        if (!key.widget)
            continue;
        // The roots are searched in the order given, and the first child found with the key's name
        // is bound; later roots are not looked at.
        for (QWidget *root : roots)
            if (QObject *widget = root->findChild<QObject *>(QLatin1String(key.widget))) {
                bindRow(key, widget);
                break;
            }
    }
}

void SettingsBinder::bindRow(const SettingKey &key, QObject *widget)
{
    // A row starts as Text; each branch below sets its kind and connects the widget's signal that
    // writes the setting.
    Row row{&key, Kind::Text, widget};
    auto *box = qobject_cast<QCheckBox *>(widget);
    auto *group = qobject_cast<QButtonGroup *>(widget);
    auto *text = qobject_cast<QLineEdit *>(widget);
    auto *list = qobject_cast<QComboBox *>(widget);
    // Only a TriStateCheckBox whose field has a box rule goes through the rules; any other
    // checkbox binds as a plain 1/0 box.
    if (box && qobject_cast<TriStateCheckBox *>(box) && ruleBoxOf(key.number) >= 0) {
        row.kind = Kind::RuleBox;
        row.rule = ruleBoxOf(key.number);
        connect(box, &QCheckBox::stateChanged, this,
                [this, row](int state) { ruleInput(row, TriStateCheckBox::valueOf(Qt::CheckState(state))); });
    } else if (box) {
        row.kind = Kind::Box;
        connect(box, &QCheckBox::toggled, this, [this, field = key.number](bool on) {
            // A plain box stores 1 when checked and 0 when not.
            m_project.Settings.*field = on ? 1 : 0;
            Q_EMIT edited();
        });
    } else if (group) {
        row.rule = ruleGroupOf(key.number);
        row.kind = row.rule >= 0 ? Kind::RuleGroup : Kind::Group;
        connect(group, &QButtonGroup::idToggled, this, [this, row](int id, bool checked) {
            // idToggled also fires for the button being unchecked; only the newly checked id is
            // written.
            if (!checked)
                return;
            if (row.kind == Kind::RuleGroup)
                return ruleInput(row, id);
            m_project.Settings.*row.key->number = id;
            Q_EMIT edited();
        });
    } else if (text && key.form == ValueForm::Quality) {
        row.kind = Kind::Quality;
        auto *bar = partnerOf<QScrollBar>(text, "scr");
        row.partner = bar;
        // The bar's range comes from the key, so the bar holds a negative number whose negation is
        // shown in the text.
        bar->setRange(key.minimum, key.maximum);
        connect(bar, &QScrollBar::valueChanged, this, [this, text, field = key.number](int value) {
            m_project.Settings.*field = value;
            // A bar at −75 shows "75"; the setting keeps the bar's own value −75.
            text->setText(QString::number(-value));
            // Focus moves to the text, so further keys reach the tab's filter and keep moving this
            // bar.
            if (text->isVisible() && text->isEnabled())
                text->setFocus(Qt::OtherFocusReason);
            Q_EMIT edited();
        });
    } else if (text && key.form == ValueForm::Colour) {
        row.kind = Kind::Colour;
        auto *swatch = partnerOf<ColorSwatch>(text, "pic");
        row.partner = swatch;
        tabwidgets::limitLength(text, key.maxLength);
        connect(text, &QLineEdit::textChanged, this, [this, text, swatch, field = key.number] {
            // The colour's number feeds the swatch and the setting, and the typed text is kept as
            // well in the document.
            const int value = colourValue(text->text());
            swatch->setColorValue(value);
            m_project.Settings.*field = value;
            m_document.setTypedColour(field, text->text());
            Q_EMIT edited();
        });
    } else if (text && !key.text) {
        // A whole number within its row's range; anything else leaves the value as it was.
        row.kind = Kind::Count;
        text->setValidator(new QIntValidator(key.minimum, key.maximum, text));
        if (key.maxLength > 0)
            tabwidgets::limitLength(text, key.maxLength);
        allowDigitKeysOnly(text);
        connect(text, &QLineEdit::textChanged, this, [this, text, field = key.number] {
            // Text the validator does not accept, or a number equal to the stored one, is ignored.
            // An emptied field mid-edit thus leaves the setting at its last number and sends no
            // edited().
            if (!text->hasAcceptableInput() || text->text().toInt() == m_project.Settings.*field)
                return;
            m_project.Settings.*field = text->text().toInt();
            Q_EMIT edited();
        });
    } else if (text) {
        bindText(row);
    } else if (list) {
        row.kind = Kind::List;
        connect(list, &QComboBox::currentTextChanged, this, [this, field = key.text](const QString &value) {
            m_project.Settings.*field = value;
            Q_EMIT edited();
        });
    } else {
        // A widget of any other kind stops in debug builds; otherwise the row is left unrecorded.
        Q_ASSERT_X(false, "SettingsBinder", "a setting's widget of a kind that binds to nothing");
        return;
    }
    m_rows.append(row);
}

void SettingsBinder::bindText(const Row &row)
{
    const SettingKey &key = *row.key;
    auto *text = static_cast<QLineEdit *>(row.widget);
    connect(text, &QLineEdit::textChanged, this, [this, text, field = key.text] {
        m_project.Settings.*field = text->text();
        Q_EMIT edited();
    });
    if (key.maxLength > 0)
        tabwidgets::limitLength(text, key.maxLength);
    if (key.form == ValueForm::NumberText) {
        if (key.sharesLastAccepted) {
            // Fields marked as sharing their last accepted value use one NumberFieldGroup, made on
            // first need; each other field gets a group of its own.
            if (!m_sharedNumbers)
                m_sharedNumbers = new NumberFieldGroup(this);
            m_sharedNumbers->add(text);
        } else {
            (new NumberFieldGroup(this))->add(text);
        }
    }
    if (key.digitKeysOnly)
        allowDigitKeysOnly(text);
    m_rows.append(row);
}

void SettingsBinder::setRuleControls(QList<std::pair<SettingsRules::Control, QWidget *>> controls)
{
    m_controls = std::move(controls);
}

void SettingsBinder::ruleInput(const Row &row, int value)
{
    // mirrorRules sets checkboxes and buttons, which fire the signals that lead back here; the
    // flag stops that loop.
    if (m_mirroring)
        return;
    // The rules are told before each change whether loading has finished.
    m_rules.setLoadingFinished(m_project.LoadingFinished);
    if (row.kind == Kind::RuleBox)
        m_rules.setBox(B(row.rule), value);
    else
        m_rules.chooseOption(G(row.rule), value);
    // A single input can change other boxes and groups, so every rule row and control is brought
    // in line at once.
    mirrorRules();
    Q_EMIT rulesRan();
}

void SettingsBinder::mirrorRules()
{
    m_mirroring = true;
    ProjectSettings &s = m_project.Settings;
    for (const Row &row : std::as_const(m_rows)) {
        if (row.kind == Kind::RuleBox) {
            const int value = m_rules.box(B(row.rule));
            static_cast<TriStateCheckBox *>(row.widget)->setValue(value);
            // A box value of 2 is shown on the widget but not written, so the setting keeps its
            // previous value.
            if (value != 2)
                s.*row.key->number = value;
        } else if (row.kind == Kind::RuleGroup) {
            const int index = m_rules.option(G(row.rule));
            if (QAbstractButton *button = static_cast<QButtonGroup *>(row.widget)->button(index))
                button->setChecked(true);
            // The index is written even when no button carries that id.
            s.*row.key->number = index;
        }
    }
    // Controls registered through setRuleControls are enabled or disabled as the rules say.
    for (const auto &[control, widget] : std::as_const(m_controls))
        widget->setEnabled(m_rules.enabled(control));
    m_mirroring = false;
}

bool SettingsBinder::isBound(const SettingKey &key) const
{
    // Keys are compared by address, so only a key taken from settingKeys() matches a bound row.
    return std::any_of(m_rows.begin(), m_rows.end(), [&key](const Row &row) { return row.key == &key; });
}

void SettingsBinder::place(const ProjectSettings &placed)
{
    ProjectSettings &s = m_project.Settings;
    for (const Row &row : std::as_const(m_rows)) {
        const SettingKey &key = *row.key;
        switch (row.kind) {
        case Kind::RuleBox:
        case Kind::RuleGroup:
            break; // mirrored from the rules
        case Kind::Box:
            // A box is checked only for 1; any other stored number shows unchecked but is still
            // copied unchanged in the next line.
            static_cast<QCheckBox *>(row.widget)->setChecked(placed.*key.number == 1);
            s.*key.number = placed.*key.number;
            break;
        case Kind::Group:
            if (QAbstractButton *button = static_cast<QButtonGroup *>(row.widget)->button(placed.*key.number))
                button->setChecked(true);
            s.*key.number = placed.*key.number;
            break;
        case Kind::Text:
            static_cast<QLineEdit *>(row.widget)->setText(placed.*key.text);
            break;
        case Kind::Count:
            static_cast<QLineEdit *>(row.widget)->setText(QString::number(placed.*key.number));
            break;
        case Kind::Quality:
            placeQuality(static_cast<QScrollBar *>(row.partner), placed.*key.number);
            break;
        case Kind::Colour:
            static_cast<QLineEdit *>(row.widget)->setText(colourText(placed.*key.number));
            break;
        case Kind::List: {
            auto *list = static_cast<QComboBox *>(row.widget);
            // A text that is not in the list leaves the current choice, and so the setting, as
            // they were.
            const int listed = list->findText(placed.*key.text);
            if (listed >= 0)
                list->setCurrentIndex(listed);
            break;
        }
        }
    }
    // Settings without a widget are copied directly. Text is chosen first, then number, and
    // otherwise the boolean, by whichever member pointer the key holds.
    for (const SettingKey &key : settingKeys()) {
        if (isBound(key))
            continue;
        if (key.text)
            s.*key.text = placed.*key.text;
        else if (key.number)
            s.*key.number = placed.*key.number;
        else
            s.*key.boolean = placed.*key.boolean;
    }
}

void SettingsBinder::settingsFromWidgets()
{
    ProjectSettings &s = m_project.Settings;
    for (const Row &row : std::as_const(m_rows)) {
        const SettingKey &key = *row.key;
        switch (row.kind) {
        case Kind::RuleBox:
        case Kind::RuleGroup:
        case Kind::Group:
        case Kind::Count:
            // These rows write the setting in their signal handlers, so nothing is read back here.
            break; // written as they are chosen
        case Kind::Box:
            s.*key.number = static_cast<QCheckBox *>(row.widget)->isChecked() ? 1 : 0;
            break;
        case Kind::Text:
            s.*key.text = static_cast<QLineEdit *>(row.widget)->text();
            break;
        case Kind::Quality:
            // The bar's raw value is stored, not the text, which shows it negated.
            s.*key.number = static_cast<QScrollBar *>(row.partner)->value();
            break;
        case Kind::Colour: {
            const QString typed = static_cast<QLineEdit *>(row.widget)->text();
            // The document also keeps the text as typed, beside its number.
            s.*key.number = colourValue(typed);
            m_document.setTypedColour(key.number, typed);
            break;
        }
        case Kind::List:
            s.*key.text = static_cast<QComboBox *>(row.widget)->currentText();
            break;
        }
    }
}

} // namespace vtm
