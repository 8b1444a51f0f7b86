// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designtemplate.h"
#include "galleryplan.h"

#include <QSize>
#include <QStringList>

namespace vtm {

// Builds the thumbnail table and the page links of one index page after the other. The run
// calls beginPage, then openCell/completeCell for each picture of the page, then completePage.
class IndexTableBuilder {
public:
    explicit IndexTableBuilder(const GalleryPlan &plan);

    void beginPage(int page);
    void openCell();
    // `original` is the source picture's size, `opened` the size of what its link opens (for the
    // popup window); both 0x0 when unknown.
    void completeCell(int index, const PictureEntry &picture, const QString &outputName, QSize original,
                      QSize opened);
    IndexPageParts completePage();

private:
    void endRow();
    QString linkOpening(int index, const QString &outputName, QSize opened) const;
    QString sizeAttributes(QSize original) const;

    const GalleryPlan &m_plan;
    const OutputLayout &m_layout;
    const PageSettings &m_pageSettings;
    QString m_font;
    QString m_border;
    int m_page = 0;
    int m_cellsLeft = 0;
    QStringList m_captions;
    QString m_table;
};

// The page links of page `page`, empty for a one-page gallery.
QString pageLinks(const OutputLayout &layout, int language, int page);

// The caption of a picture: its file name, without extension when asked.
QString pictureCaption(const PageSettings &page, const PictureEntry &picture);

} // namespace vtm
