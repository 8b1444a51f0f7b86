// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/projectdocument.h"
#include "project/settingsrules.h"

#include <QList>
#include <QObject>

#include <initializer_list>
#include <memory>
#include <utility>

class QWidget;

namespace vtm {

class NumberFieldGroup;
struct SettingKey;

// Binds the window's settings widgets to the fields of project().Settings, one row per row of
// the settings table: the widget is found by the objectName the table gives and bound by its
// kind. A check box or option group of SettingsRules goes through the rules; a text, a quality
// (text and bar), a colour (text and swatch), a list or a plain check box writes its field as it
// changes. A colour's text goes into the document as typed, for the pages. Limits (most
// characters, ranges, digit keys) come from the table too, so a new setting is one row in the
// table and one widget of that name.
class SettingsBinder : public QObject {
    Q_OBJECT
public:
    SettingsBinder(ProjectDocument &document, SettingsRules &rules, QObject *parent = nullptr);
    // For a form whose settings no rule governs (the FTP assistant's fields).
    explicit SettingsBinder(ProjectDocument &document, QObject *parent = nullptr);

    // Binds every setting whose widget lies under one of `roots`; the others stay unbound.
    void bind(std::initializer_list<QWidget *> roots);
    // The widgets whose enabled state a rule decides.
    void setRuleControls(QList<std::pair<SettingsRules::Control, QWidget *>> controls);

    // Shows the rules' boxes, options and enabled states; the fields follow.
    void mirrorRules();
    // Shows the placed values of the settings that are no box or option of the rules and takes
    // the unbound ones over as they are.
    void place(const ProjectSettings &placed);
    // The settings say what the widgets show, also where a widget already showed a placed value
    // and so reported no change.
    void settingsFromWidgets();

Q_SIGNALS:
    // A bound setting changed, by the user or by code.
    void edited();
    // A box or option went through its rule; what the rule asks waits in its effects.
    void rulesRan();

private:
    enum class Kind { RuleBox, RuleGroup, Box, Group, Text, Count, Quality, Colour, List };
    struct Row {
        const SettingKey *key;
        Kind kind;
        QObject *widget;
        QObject *partner = nullptr; // a quality's bar, a colour's swatch
        int rule = -1;              // the rules' Box or Group
    };

    void bindRow(const SettingKey &key, QObject *widget);
    void bindText(const Row &row);
    void ruleInput(const Row &row, int value);
    bool isBound(const SettingKey &key) const;

    ProjectDocument &m_document;
    Project &m_project;
    std::unique_ptr<SettingsRules> m_ownRules; // without rules of the caller's
    SettingsRules &m_rules;
    QList<Row> m_rows;
    QList<std::pair<SettingsRules::Control, QWidget *>> m_controls;
    NumberFieldGroup *m_sharedNumbers = nullptr;
    bool m_mirroring = false;
};

} // namespace vtm
