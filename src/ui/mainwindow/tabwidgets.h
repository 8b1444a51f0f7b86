// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small makers for the settings tabs: every control gets its name as objectName.

#include "project/settingkeys.h"
#include "ui/widgets/numberfield.h"
#include "ui/widgets/tristatecheckbox.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <initializer_list>

namespace vtm::tabwidgets {

inline QString name(const char *n)
{
    return QLatin1String(n);
}

using PS = ProjectSettings;

// A quality's bar and a colour's swatch are named after the text they stand beside: scrTNQuality
// beside txtTNQuality.
inline QString partnerName(const QString &textName, QLatin1String prefix)
{
    return prefix + textName.mid(3);
}

// Takes `maxLength` characters and is just wide enough for them.
inline void limitLength(QLineEdit *e, int maxLength)
{
    e->setMaxLength(maxLength);
    // Room for the allowed digits and one more, so nothing is clipped at any scale.
    const QString widest(maxLength + 1, QLatin1Char('0'));
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(widest) + 16);
}

// The setting's limits come from the settings table when the window binds the field.
inline QLineEdit *edit(QWidget *parent, const QString &objectName)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(objectName);
    selectAllOnFocus(e);
    return e;
}

inline QLineEdit *readOnlyEdit(QWidget *parent, const QString &objectName, int chars)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setReadOnly(true);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(chars + 1, QLatin1Char('0'))) + 16);
    return e;
}

inline TriStateCheckBox *check(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto *c = new TriStateCheckBox(caption, parent);
    c->setObjectName(objectName);
    return c;
}

inline QLabel *label(QWidget *parent, const QString &objectName, const QString &text,
                     QWidget *buddy = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(objectName);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

inline QButtonGroup *options(QObject *parent, const QString &objectName)
{
    auto *g = new QButtonGroup(parent);
    g->setObjectName(objectName);
    return g;
}

// Named "GROUP(id)" after its group.
inline QRadioButton *radio(QButtonGroup *group, QWidget *parent, const QString &caption, int id)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(QStringLiteral("%1(%2)").arg(group->objectName()).arg(id));
    group->addButton(r, id);
    return r;
}

inline QPushButton *button(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    return b;
}

inline QPushButton *browseButton(QWidget *parent, const QString &objectName)
{
    auto *b = button(parent, objectName, QStringLiteral("..."));
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    return b;
}

inline QGroupBox *group(QWidget *parent, const QString &objectName, const QString &title = {})
{
    auto *g = new QGroupBox(title, parent);
    g->setObjectName(objectName);
    return g;
}

// Tab moves through the controls in reading order, column by column.
inline void tabOrder(std::initializer_list<QWidget *> widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *w : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace vtm::tabwidgets
