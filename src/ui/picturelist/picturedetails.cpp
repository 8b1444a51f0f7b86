// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/picturelist/picturedetails.h"

#include "imaging/sizes.h"
#include "ui/picturelist/previewloader.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace vtm {

PictureDetails::PictureDetails(QWidget *parent) : QWidget(parent)
{
    m_titleLabel = new QLabel(QStringLiteral("Titel:"), this);
    m_titleLabel->setObjectName(QStringLiteral("lblChoose(0)"));
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("txtPicProp(0)"));
    m_titleLabel->setBuddy(m_title);
    m_descLabel = new QLabel(QStringLiteral("Zusatz:"), this);
    m_descLabel->setObjectName(QStringLiteral("lblChoose(16)"));
    m_desc = new QPlainTextEdit(this);
    m_desc->setObjectName(QStringLiteral("txtPicProp(1)"));
    m_desc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_desc->setTabChangesFocus(true);
    // The description takes the room the other tabs leave; it never sets the window's height.
    m_desc->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_desc->setMinimumHeight(60);
    m_descLabel->setBuddy(m_desc);
    m_title->installEventFilter(this);
    m_desc->installEventFilter(this);

    m_previewBox = new QFrame(this);
    m_previewBox->setObjectName(QStringLiteral("picPreview"));
    m_previewBox->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_previewBox->setFixedSize(kPreviewBoxSize);
    m_preview = new QLabel(m_previewBox);
    m_preview->setObjectName(QStringLiteral("imgPreview"));
    m_preview->setScaledContents(true);
    m_preview->setGeometry(0, 0, 0, 0);
    m_loader = new PreviewLoader(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_title);
    layout->addWidget(m_descLabel);
    layout->addWidget(m_desc, 1);
    layout->addWidget(m_previewBox);

    connect(m_title, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_systemWrite)
            Q_EMIT titleEdited(text);
    });
    connect(m_desc, &QPlainTextEdit::textChanged, this, [this] {
        if (m_systemWrite)
            return;
        QString desc = m_desc->toPlainText();
        desc.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        Q_EMIT descriptionEdited(desc);
    });
    connect(m_loader, &PreviewLoader::loaded, this, [this](const QImage &image) {
        m_preview->setGeometry(0, 0, image.width(), image.height());
        m_preview->setPixmap(QPixmap::fromImage(image));
        m_preview->show();
        Q_EMIT previewFinished(true);
    });
    connect(m_loader, &PreviewLoader::failed, this, [this] { Q_EMIT previewFinished(false); });
}

void PictureDetails::showEntry(const PictureEntry &entry)
{
    setFieldsEnabled(true);
    {
        const QScopedValueRollback quiet(m_systemWrite, true);
        m_title->setText(entry.FileTitle);
        QString desc = entry.FileDesc;
        desc.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_desc->setPlainText(desc);
    }
    m_loader->request(entry.fullPath());
}

void PictureDetails::setFieldsEnabled(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(m_titleLabel), static_cast<QWidget *>(m_title),
                       static_cast<QWidget *>(m_descLabel), static_cast<QWidget *>(m_desc)})
        w->setEnabled(enabled);
    // Disabled fields take the button face, as the labels beside them show.
    for (QWidget *field : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_desc)}) {
        QPalette palette = field->palette();
        const QColor base = enabled ? QPalette().color(QPalette::Base) : QPalette().color(QPalette::Button);
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Disabled, QPalette::Base, base);
        field->setPalette(palette);
    }
}

void PictureDetails::clearFields()
{
    const QScopedValueRollback quiet(m_systemWrite, true);
    m_title->clear();
    m_desc->clear();
}

void PictureDetails::clearPreview()
{
    m_loader->cancel();
    m_preview->clear();
    m_preview->hide();
}

bool PictureDetails::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_title || watched == m_desc) && event->type() == QEvent::FocusIn) {
        // Selecting on the next turn, so that the click that brought the focus keeps it.
        QMetaObject::invokeMethod(
            this,
            [this, watched] {
                if (watched == m_title)
                    m_title->selectAll();
                else
                    m_desc->selectAll();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vtm
