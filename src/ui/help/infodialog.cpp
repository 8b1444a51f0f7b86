// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help/infodialog.h"

#include "net/updatesettings.h"
#include "project/programfolder.h"
#include "project/prompter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vtm {

namespace {

// Each label is named "lblInfo(index)". eventFilter tells the three links apart by these names
// alone, so an index here must match the names checked there.
QLabel *makeLabel(QWidget *parent, int index, const QString &text, double pointSize, bool bold)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("lblInfo(%1)").arg(index));
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setForegroundRole(QPalette::Text); // on the sheet's Base colour
    return label;
}

} // namespace

// Builds the three addresses from the Latin-1 constants kProductSite, kSupportEmail and
// kProductFaq, in the order site, support, FAQ.
InfoLinks InfoLinks::defaults()
{
    return {QString::fromLatin1(kProductSite), QString::fromLatin1(kSupportEmail),
            QString::fromLatin1(kProductFaq)};
}

// QVersionNumber reads missing segments as 0, so a version of "2" gives "Vignettarium 2.0". A
// micro of 0 is dropped, while the minor number is always shown.
QString infoVersionText(const QVersionNumber &version)
{
    QString text =
        QStringLiteral("Vignettarium %1.%2").arg(version.majorVersion()).arg(version.minorVersion());
    if (version.microVersion() != 0)
        text += QStringLiteral(".%1").arg(version.microVersion());
    return text;
}

// The parts are joined without any percent-encoding. Empty subject and body still produce
// "?Subject=&Body=" after the address.
void newMail(DocumentOpener &opener, const QString &address, const QString &subject, const QString &body)
{
    opener.openDocument(QStringLiteral("mailto:") + address + QStringLiteral("?Subject=") + subject +
                        QStringLiteral("&Body=") + body);
}

// The opener is held by reference, so it must outlive the dialog. The links are copied.
InfoDialog::InfoDialog(DocumentOpener &opener, const InfoLinks &links, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_opener(opener), m_links(links)
{
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("Informationen"));

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Box);
    // A sheet in the colours of a text field, light or dark as the desktop is.
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Base);
    panel->setForegroundRole(QPalette::Text);

    QLabel *heading = makeLabel(
        panel, 0, infoVersionText(QVersionNumber::fromString(QString::fromLatin1(kVersion))), 21.75, false);
    heading->setAlignment(Qt::AlignCenter);
    auto *line = new QFrame(panel);
    line->setFrameShape(QFrame::HLine);
    QLabel *rights =
        makeLabel(panel, 1,
                  QStringLiteral("© Vignettarium-Team. Freie Software unter der GNU General Public "
                                 "License, Version 3 oder später (GPL-3.0-or-later).\n"
                                 "Dieses Programm wird ohne jede Gewährleistung bereitgestellt."),
                  9.75, true);
    rights->setWordWrap(true);

    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(heading);
    layout->addWidget(line);
    layout->addWidget(rights);
    layout->addSpacing(8);
    // Each row pairs a heading label with a link label. The link indices 10, 14 and 3 are the
    // names eventFilter reacts to, so changing one here means changing it there too.
    const struct {
        int headingIndex;
        QString headingText;
        int linkIndex;
        QString linkText;
    } rows[] = {
        {11, QStringLiteral("Vignettarium im Internet:"), 10, m_links.site},
        {13, QStringLiteral("Support (E-Mail):"), 14, m_links.supportEmail},
        {4, QStringLiteral("Häufig gestellte Fragen (FAQ):"), 3, m_links.faq},
    };
    for (const auto &row : rows) {
        layout->addWidget(makeLabel(panel, row.headingIndex, row.headingText, 9.75, true));
        QLabel *link = makeLabel(panel, row.linkIndex, row.linkText, 9.75, false);
        // Only the link labels get the filter, so their clicks reach eventFilter. The Link role
        // colours them like links on the Base-coloured sheet.
        link->setForegroundRole(QPalette::Link);
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
        layout->addWidget(link);
    }

    auto *close = new QPushButton(QStringLiteral("Schliessen"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // As the default button, Enter closes the dialog through reject, just as the title bar's
    // button and Escape do.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(panel);
    outer->addLayout(buttons);
    // SetFixedSize fixes the window at the layout's size hint, so the dialog follows its content
    // and cannot be resized.
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

// Any left-button release on a filtered label is consumed, even one whose name matches no link.
// Every other event goes on to QDialog's own filter.
bool InfoDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const QString name = watched->objectName();
        if (name == QLatin1String("lblInfo(10)"))
            m_opener.openDocument(m_links.site);
        else if (name == QLatin1String("lblInfo(3)"))
            m_opener.openDocument(m_links.faq);
        else if (name == QLatin1String("lblInfo(14)"))
            newMail(m_opener, m_links.supportEmail, QString(), QString());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vtm
