/*
 * Builds the three tab pages, each known by its object name. Only the create page has content: a
 * stretch pushes to the bottom a hidden, fixed-height progress placeholder with a light grey
 * background and dark blue text, followed by the "Galerie generieren" button.
 */
#include "tabs.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vtm {

PresentationTab::PresentationTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fraMain(1)"));
}

DesignTab::DesignTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fraMain(2)"));
}

CreateTab::CreateTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fraMain(3)"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    lblProgBarPos = new QLabel(this);
    lblProgBarPos->setObjectName(QStringLiteral("lblProgBarPos"));
    lblProgBarPos->setAutoFillBackground(true);
    QPalette pal = lblProgBarPos->palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lblProgBarPos->setPalette(pal);
    lblProgBarPos->setFixedHeight(20);
    // The progress bar takes the placeholder's place; its room stays while it is hidden.
    QSizePolicy policy = lblProgBarPos->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    lblProgBarPos->setSizePolicy(policy);
    layout->addWidget(lblProgBarPos);
    // It starts hidden; because its room is kept, the button does not move when it appears.
    lblProgBarPos->hide();
    cmdCreateGal = new QPushButton(QStringLiteral("Galerie generieren"), this);
    cmdCreateGal->setObjectName(QStringLiteral("cmdCreateGal"));
    layout->addWidget(cmdCreateGal);
}

} // namespace vtm
