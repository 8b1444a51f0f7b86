// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/pictureentry.h"

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

namespace vtm {

class PreviewLoader;

// Beside the list: the title and description of the one selected entry and its preview. The
// program's own writes into the fields are never reported as edits; only the user's are.
class PictureDetails : public QWidget {
    Q_OBJECT
public:
    explicit PictureDetails(QWidget *parent = nullptr);

    // The entry's texts in the fields, enabled, and its preview asked for.
    void showEntry(const PictureEntry &entry);
    // Labels and fields usable or not; disabled fields take the button face.
    void setFieldsEnabled(bool enabled);
    // Empties both fields without reporting an edit.
    void clearFields();
    // Takes the preview away and forgets a preview still being made.
    void clearPreview();
    // No entry: fields empty and disabled, no preview.
    void showNothing()
    {
        setFieldsEnabled(false);
        clearFields();
        clearPreview();
    }
    // The room the window has gained over its smallest size; the preview takes a part of it.
    void setPreviewRoom(QSize extra);

Q_SIGNALS:
    void titleEdited(const QString &title);
    // The description with the line breaks of the project (carriage return and line feed).
    void descriptionEdited(const QString &description);
    // A preview load ended: shown, or the file could not be read (the old preview stays).
    void previewFinished(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void colourFields();
    void placePreview();

    QLabel *m_titleLabel;
    QLineEdit *m_title;
    QLabel *m_descLabel;
    QPlainTextEdit *m_desc;
    QFrame *m_previewBox;
    QLabel *m_preview;
    PreviewLoader *m_loader;
    QTimer *m_reload; // a new preview once the box has stopped growing
    QString m_path;   // the picture shown, or asked for
    QSize m_upright;  // its own size
    bool m_fieldsEnabled = false;
    bool m_systemWrite = false;
};

} // namespace vtm
