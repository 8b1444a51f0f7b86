// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <QVersionNumber>

namespace vtm {

class DocumentOpener;

// The addresses the information window links to.
struct InfoLinks {
    QString site;
    QString supportEmail;
    QString faq;
    static InfoLinks defaults();
};

// "Vignettarium 2.3.4"; a revision of 0 is left out ("Vignettarium 2.3").
QString infoVersionText(const QVersionNumber &version);

// Opens a new e-mail: "mailto:" address "?Subject=" subject "&Body=" body, the parts as they are.
void newMail(DocumentOpener &opener, const QString &address, const QString &subject, const QString &body);

// Product name and version, rights notice, and links to the web site, the support address
// and the FAQ page.
class InfoDialog : public QDialog {
    Q_OBJECT
public:
    InfoDialog(DocumentOpener &opener, const InfoLinks &links = InfoLinks::defaults(),
               QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DocumentOpener &m_opener;
    InfoLinks m_links;
};

} // namespace vtm
