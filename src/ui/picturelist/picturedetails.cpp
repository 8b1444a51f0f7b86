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
#include <QTimer>
#include <QVBoxLayout>

namespace vtm {

// Builds the title and description fields, the preview box with its label, the loader and the
// reload timer, then wires them so that only the user's edits are reported and each finished load
// places and shows the picture.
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
    // Tab moves the focus on to the next widget instead of typing a tab character into the
    // description.
    m_desc->setTabChangesFocus(true);
    // The description takes the room the other tabs leave; it never sets the window's height.
    m_desc->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // With the Ignored vertical policy the layout could squeeze the description to nothing; this
    // keeps a usable floor.
    m_desc->setMinimumHeight(60);
    m_descLabel->setBuddy(m_desc);
    // Both fields are filtered so that gaining the focus selects their whole text (see
    // eventFilter).
    m_title->installEventFilter(this);
    m_desc->installEventFilter(this);

    m_previewBox = new QFrame(this);
    m_previewBox->setObjectName(QStringLiteral("picPreview"));
    m_previewBox->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_previewBox->setFixedSize(kPreviewBoxSize);
    m_preview = new QLabel(m_previewBox);
    m_preview->setObjectName(QStringLiteral("imgPreview"));
    // The pixmap is stretched to whatever geometry placePreview gives the label, which starts
    // empty until a picture arrives.
    m_preview->setScaledContents(true);
    m_preview->setGeometry(0, 0, 0, 0);
    m_loader = new PreviewLoader(this);
    m_reload = new QTimer(this);
    m_reload->setSingleShot(true);
    // Each call of setPreviewRoom restarts the timer, so a new preview is asked for only once 120
    // ms pass without a further resize.
    m_reload->setInterval(120);
    connect(m_reload, &QTimer::timeout, this, [this] {
        // Nothing is reloaded after clearPreview, which empties the path, or before any picture
        // has been shown.
        if (!m_path.isEmpty() && m_preview->isVisible())
            m_loader->request(m_path, m_previewBox->size());
    });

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
    // textChanged also fires for setPlainText and clear, so the program's own writes are filtered
    // here; a field text "a\nb" is reported as "a\r\nb".
    connect(m_desc, &QPlainTextEdit::textChanged, this, [this] {
        if (m_systemWrite)
            return;
        QString desc = m_desc->toPlainText();
        desc.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        Q_EMIT descriptionEdited(desc);
    });
    connect(m_loader, &PreviewLoader::loaded, this, [this](const QImage &image, QSize upright) {
        // A failed load never reaches this, so the old picture and size stay in place.
        m_upright = upright;
        m_preview->setPixmap(QPixmap::fromImage(image));
        placePreview();
        m_preview->show();
        Q_EMIT previewFinished(true);
    });
    connect(m_loader, &PreviewLoader::failed, this, [this] { Q_EMIT previewFinished(false); });
}

void PictureDetails::showEntry(const PictureEntry &entry)
{
    setFieldsEnabled(true);
    {
        // The flag stays true only until this block ends, so neither write below is reported as an
        // edit.
        const QScopedValueRollback quiet(m_systemWrite, true);
        m_title->setText(entry.FileTitle);
        QString desc = entry.FileDesc;
        desc.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_desc->setPlainText(desc);
    }
    m_path = entry.fullPath();
    // A reload still waiting would ask for the same path again; the request below already uses the
    // box's current size.
    m_reload->stop();
    m_loader->request(m_path, m_previewBox->size());
}

void PictureDetails::setPreviewRoom(QSize extra)
{
    // A negative room is clamped, so the box never gets smaller than kPreviewBoxSize; room (300,
    // 100) gives the box 100 more in width and 50 more in height.
    extra = extra.expandedTo(QSize(0, 0));
    // The list keeps most of the new width; the description shares the new height.
    const QSize box = kPreviewBoxSize + QSize(extra.width() / 3, extra.height() / 2);
    // setFixedSize sets both the minimum and the maximum, so a matching size and minimum mean
    // nothing has to change.
    if (box == m_previewBox->size() && box == m_previewBox->minimumSize())
        return;
    m_previewBox->setFixedSize(box);
    if (m_preview->isVisible()) {
        // The shown picture is stretched at once and made anew at its size once the growing stops.
        placePreview();
        m_reload->start();
    }
}

void PictureDetails::placePreview()
{
    // The label is anchored at the box's top left, at the size previewSize works out from the
    // picture's own size and the box.
    const QSize shown = previewSize(m_upright, m_previewBox->size());
    m_preview->setGeometry(0, 0, shown.width(), shown.height());
}

void PictureDetails::setFieldsEnabled(bool enabled)
{
    m_fieldsEnabled = enabled;
    for (QWidget *w : {static_cast<QWidget *>(m_titleLabel), static_cast<QWidget *>(m_title),
                       static_cast<QWidget *>(m_descLabel), static_cast<QWidget *>(m_desc)})
        w->setEnabled(enabled);
    colourFields();
}

void PictureDetails::colourFields()
{
    // Disabled fields take the button face, as the labels beside them show; the colours come from
    // our own palette, which follows the desktop's when it switches.
    const QPalette own = palette();
    // Both states are read from the Active group, so a disabled field gets the same button colour
    // as an enabled one would have.
    const QColor base = own.color(QPalette::Active, m_fieldsEnabled ? QPalette::Base : QPalette::Button);
    for (QWidget *field : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_desc)}) {
        QPalette fieldPalette = own;
        fieldPalette.setColor(QPalette::Base, base);
        fieldPalette.setColor(QPalette::Disabled, QPalette::Base, base);
        field->setPalette(fieldPalette);
    }
}

void PictureDetails::changeEvent(QEvent *event)
{
    // The fields hold copies of the old palette, so on a palette change they are coloured again
    // from the new one.
    if (event->type() == QEvent::PaletteChange)
        colourFields();
    QWidget::changeEvent(event);
}

void PictureDetails::clearFields()
{
    const QScopedValueRollback quiet(m_systemWrite, true);
    m_title->clear();
    m_desc->clear();
}

void PictureDetails::clearPreview()
{
    // Cancelling keeps a load still running from showing its picture after the preview was taken
    // away.
    m_loader->cancel();
    m_reload->stop();
    m_path.clear();
    m_preview->clear();
    m_preview->hide();
}

bool PictureDetails::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus-in events of the two fields are acted on; every event still passes on through the
    // base class.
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
