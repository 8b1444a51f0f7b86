// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/tabs.h"
#include "ui/mainwindow/tabwidgets.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace vtm {

using namespace tabwidgets;

// Text of the auto-advance checkbox caption that comes before the gap; placeMetaRefField measures
// its width to find where the gap begins.
static const QString kMetaRefLead = QStringLiteral("Bilderschau erstellen, dabei alle");
// Seventeen blanks form the gap in the caption over which txtMetaRef is laid; changing the count
// changes the room that placeMetaRefField computes for the field.
static const QString kMetaRefBlanks = QString(17, QLatin1Char(' '));

// A quality scroll bar runs from -100 at the top to 0 at the bottom; it sits beside its text
// like a spinner, so the arrow up raises the quality.
static QScrollBar *qualityBar(QWidget *parent, const QLineEdit *beside)
{
    auto *bar = new QScrollBar(Qt::Vertical, parent);
    // The bar's name is built from its text's name with the prefix "scr", which is how
    // SettingsBinder's partnerOf finds the bar for a quality text.
    bar->setObjectName(partnerName(beside->objectName(), QLatin1String("scr")));
    bar->setSingleStep(1);
    bar->setPageStep(10);
    // Matching the text's height lets the pair read as one spinner; the range is not set here but
    // by SettingsBinder::bindRow from the setting's minimum and maximum.
    bar->setFixedHeight(beside->sizeHint().height());
    return bar;
}

PresentationTab::PresentationTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fraMain(1)"));
    auto *columns = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    // Both columns get a stretch of 1, so they share the tab's width equally.
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    left->addWidget(buildThumbnailSize());
    left->addWidget(buildLayout());
    // The stretch at the foot of each column keeps the boxes packed at the top instead of spread
    // over the height.
    left->addStretch();
    right->addWidget(buildThumbnailFiles());
    right->addWidget(buildOriginals());
    right->addWidget(buildExtraFormats());
    right->addWidget(buildLinks());
    right->addStretch();
    // The builders must run first, because the radio buttons of optSize and optExtraFormats exist
    // only once the builders have made them; txtSize[4] comes before txtSize[3] because the height
    // field stands left of the width field.
    tabOrder({optSize->button(0),
              txtSize[0],
              txtSize[1],
              chkRelativity,
              chkRelativityH2B,
              optSize->button(1),
              txtSize[2],
              txtMaxPicsPerPage,
              txtMaxPicsPerLine,
              chkPicsOwnFolder,
              chkBorder,
              chkGenThumbnails,
              txtTNQuality,
              chkThumbsOnly,
              chkThumbs2x,
              chkConvertOPics,
              txtSize[4],
              txtSize[3],
              chkORelativity,
              txtOPicQuality,
              chkScreenCopies,
              optExtraFormats->button(0),
              optExtraFormats->button(1),
              optExtraFormats->button(2),
              optExtraFormats->button(3),
              chkLinkWeb,
              txtLinkWeb,
              chkMetaRef,
              txtMetaRef});
    // The quality texts are read-only; this filter lets keys and the wheel on them move their bars
    // (see eventFilter).
    txtTNQuality->installEventFilter(this);
    txtOPicQuality->installEventFilter(this);
}

QWidget *PresentationTab::buildThumbnailSize()
{
    auto *box = group(this, name("Frame3"), QStringLiteral("Grösse der Vorschaubilder:"));
    // The button group is parented to the tab, not to the box, and gets its buttons from radio()
    // further down with the ids 0 and 1.
    optSize = options(this, widgetName(&PS::optSize));
    txtSize[0] = edit(box, widgetName(&PS::txtSize0));
    txtSize[1] = edit(box, widgetName(&PS::txtSize1));
    txtSize[2] = edit(box, widgetName(&PS::txtSize2));
    // Each label is given its text field as the fourth argument, so label and field are created as
    // a pair.
    lblSize[0] = label(box, labelName(&PS::txtSize0), QStringLiteral("Höhe:"), txtSize[0]);
    lblSize[1] = label(box, labelName(&PS::txtSize1), QStringLiteral("Breite:"), txtSize[1]);
    lblSize[2] = label(box, labelName(&PS::txtSize2), QStringLiteral("Prozent:"), txtSize[2]);
    chkRelativity = check(box, widgetName(&PS::chkRelativity), QStringLiteral("Breite relativ zur Höhe"));
    chkRelativityH2B =
        check(box, widgetName(&PS::chkRelativityH2B), QStringLiteral("Höhe relativ zur Breite"));

    auto *grid = new QGridLayout(box);
    // An empty first column 16 wide indents the fields and checkboxes under the radio button they
    // belong to.
    grid->setColumnMinimumWidth(0, 16);
    // Pixel sizes are button id 0 of optSize; the radio spans all six columns so its caption is
    // not cut.
    grid->addWidget(radio(optSize, box, QStringLiteral("Pixel"), 0), 0, 0, 1, 6);
    grid->addWidget(lblSize[0], 1, 1);
    grid->addWidget(txtSize[0], 1, 2);
    grid->addWidget(lblSize[1], 1, 3);
    grid->addWidget(txtSize[1], 1, 4);
    grid->addWidget(chkRelativity, 2, 1, 1, 5);
    grid->addWidget(chkRelativityH2B, 3, 1, 1, 5);
    // A percentage of the original is button id 1; its field txtSize[2] sits in the row below.
    grid->addWidget(radio(optSize, box, QStringLiteral("Prozent des Originals"), 1), 4, 0, 1, 6);
    grid->addWidget(lblSize[2], 5, 1);
    grid->addWidget(txtSize[2], 5, 2);
    // Only the last, empty column stretches, so the labels and fields keep their natural widths on
    // the left.
    grid->setColumnStretch(5, 1);
    return box;
}

QWidget *PresentationTab::buildLayout()
{
    auto *box = group(this, name("fraLayout"), QStringLiteral("Aufteilung der Vorschaubilder:"));
    txtMaxPicsPerPage = edit(box, widgetName(&PS::txtMaxPicsPerPage));
    txtMaxPicsPerLine = edit(box, widgetName(&PS::txtMaxPicsPerLine));
    chkPicsOwnFolder = check(box, widgetName(&PS::chkPicsOwnFolder),
                             QStringLiteral("(Vorschau-) Bilder von HTML-Seiten trennen"));
    chkBorder =
        check(box, widgetName(&PS::chkBorder), QStringLiteral("Rahmen um Bilder und Grafiken setzen"));
    auto *grid = new QGridLayout(box);
    grid->addWidget(label(box, labelName(&PS::txtMaxPicsPerPage),
                          QStringLiteral("Maximale Anzahl Vorschaubilder pro Seite:"), txtMaxPicsPerPage),
                    0, 0);
    grid->addWidget(txtMaxPicsPerPage, 0, 1);
    grid->addWidget(label(box, labelName(&PS::txtMaxPicsPerLine),
                          QStringLiteral("Maximale Anzahl Vorschaubilder pro Zeile:"), txtMaxPicsPerLine),
                    1, 0);
    grid->addWidget(txtMaxPicsPerLine, 1, 1);
    grid->addWidget(chkPicsOwnFolder, 2, 0, 1, 3);
    grid->addWidget(chkBorder, 3, 0, 1, 3);
    // Column 2 is empty and takes up the spare width, keeping both count fields beside their
    // labels.
    grid->setColumnStretch(2, 1);
    return box;
}

QWidget *PresentationTab::buildThumbnailFiles()
{
    auto *box = group(this, name("fraThumbnails"));
    chkGenThumbnails = check(box, widgetName(&PS::chkGenThumbnails),
                             QStringLiteral("Eigenständige Vorschaubilder generieren"));
    txtTNQuality = readOnlyEdit(box, widgetName(&PS::TNQuality), 3);
    // The bar is created right after its text, because qualityBar takes the text's name and
    // height.
    scrTNQuality = qualityBar(box, txtTNQuality);
    lblTNQuality =
        label(box, labelName(&PS::TNQuality), QStringLiteral("Bildqualität der Vorschaubilder (0-100):"));
    chkThumbsOnly = check(box, widgetName(&PS::chkThumbsOnly),
                          QStringLiteral("Nur Vorschaugalerie ohne Originalbilder erstellen"));
    chkThumbs2x =
        new QCheckBox(QStringLiteral("Zusätzlich in doppelter Grösse (für hochauflösende Bildschirme)"), box);
    chkThumbs2x->setObjectName(widgetName(&PS::chkThumbs2x));
    auto *grid = new QGridLayout(box);
    grid->setColumnMinimumWidth(0, 16);
    grid->addWidget(chkGenThumbnails, 0, 0, 1, 4);
    auto *quality = new QHBoxLayout;
    // No spacing between text and bar, so the bar touches the text like a spinner's arrows.
    quality->setSpacing(0);
    quality->addWidget(txtTNQuality);
    quality->addWidget(scrTNQuality);
    grid->addWidget(lblTNQuality, 1, 1);
    // Left alignment keeps the text and bar at their own widths instead of stretching them over
    // the cell.
    grid->addLayout(quality, 1, 2, Qt::AlignLeft);
    grid->addWidget(chkThumbsOnly, 2, 1, 1, 3);
    grid->addWidget(chkThumbs2x, 3, 1, 1, 3);
    grid->setColumnStretch(3, 1);
    return box;
}

QWidget *PresentationTab::buildOriginals()
{
    auto *box = group(this, name("fraOriginals"));
    chkConvertOPics =
        check(box, widgetName(&PS::chkConvertOPics), QStringLiteral("Originalbilder ebenfalls konvertieren"));
    // The original sizes use slots 4 and 3 of txtSize, so height again stands left of width, as in
    // the thumbnail box.
    txtSize[4] = edit(box, widgetName(&PS::txtSize4));
    txtSize[3] = edit(box, widgetName(&PS::txtSize3));
    lblSize[4] = label(box, labelName(&PS::txtSize4), QStringLiteral("Höhe:"), txtSize[4]);
    lblSize[3] = label(box, labelName(&PS::txtSize3), QStringLiteral("Breite:"), txtSize[3]);
    chkORelativity = check(box, widgetName(&PS::chkORelativity), QStringLiteral("Breite relativ zur Höhe"));
    txtOPicQuality = readOnlyEdit(box, widgetName(&PS::OPicQuality), 3);
    scrOPicQuality = qualityBar(box, txtOPicQuality);
    lblOPicQuality = label(box, labelName(&PS::OPicQuality), QStringLiteral("Bildqualität (0-100):"));
    chkScreenCopies =
        new QCheckBox(QStringLiteral("Kopien für jede Bildschirmgrösse (1,5- und 2,5-fach)"), box);
    chkScreenCopies->setObjectName(widgetName(&PS::chkScreenCopies));

    auto *grid = new QGridLayout(box);
    grid->setColumnMinimumWidth(0, 16);
    grid->addWidget(chkConvertOPics, 0, 0, 1, 6);
    grid->addWidget(lblSize[4], 1, 1);
    grid->addWidget(txtSize[4], 1, 2);
    grid->addWidget(lblSize[3], 1, 3);
    grid->addWidget(txtSize[3], 1, 4);
    grid->addWidget(chkORelativity, 2, 1, 1, 5);
    auto *quality = new QHBoxLayout;
    quality->setSpacing(0);
    quality->addWidget(txtOPicQuality);
    quality->addWidget(scrOPicQuality);
    // The label spans columns 1 to 3 and the text-and-bar pair starts at column 4, because this
    // label is shorter than the thumbnail one.
    grid->addWidget(lblOPicQuality, 3, 1, 1, 3);
    grid->addLayout(quality, 3, 4, 1, 2, Qt::AlignLeft);
    grid->addWidget(chkScreenCopies, 4, 1, 1, 5);
    grid->setColumnStretch(5, 1);
    return box;
}

QWidget *PresentationTab::buildExtraFormats()
{
    auto *box = group(this, name("fraExtraFormats"), QStringLiteral("Zusätzliche Bildformate:"));
    // The button ids follow the captions: 0 Keine, 1 AVIF, 2 WebP, 3 AVIF und WebP.
    optExtraFormats = options(this, widgetName(&PS::optExtraFormats));
    auto *row = new QHBoxLayout(box);
    const QString captions[] = {QStringLiteral("Keine"), QStringLiteral("AVIF"), QStringLiteral("WebP"),
                                QStringLiteral("AVIF und WebP")};
    // The count 4 must match the captions array.
    for (int i = 0; i < 4; ++i)
        row->addWidget(radio(optExtraFormats, box, captions[i], i));
    row->addStretch();
    return box;
}

QWidget *PresentationTab::buildLinks()
{
    auto *box = group(this, name("fraWeb"));
    chkLinkWeb = check(box, widgetName(&PS::chkLinkWeb),
                       QStringLiteral("Originalbilder mit folgender Adresse verlinken:"));
    txtLinkWeb = edit(box, widgetName(&PS::txtLinkWeb));
    chkMetaRef = check(box, widgetName(&PS::chkMetaRef),
                       kMetaRefLead + kMetaRefBlanks + QStringLiteral("Sekunden weiterschalten"));
    // The seconds field goes into no layout; it is a child of the box, and placeMetaRefField sets
    // its geometry by hand.
    txtMetaRef = edit(box, widgetName(&PS::txtMetaRef));
    // The seconds field stands over the blanks of the box's caption.
    chkMetaRef->setMinimumHeight(txtMetaRef->sizeHint().height());
    // Resize, Move and Show of the checkbox reach eventFilter, which moves the seconds field along
    // with it.
    chkMetaRef->installEventFilter(this);

    auto *grid = new QGridLayout(box);
    grid->setColumnMinimumWidth(0, 16);
    grid->addWidget(chkLinkWeb, 0, 0, 1, 2);
    grid->addWidget(txtLinkWeb, 1, 1);
    grid->addWidget(chkMetaRef, 2, 0, 1, 2);
    return box;
}

void PresentationTab::placeMetaRefField()
{
    QStyleOptionButton option;
    option.initFrom(chkMetaRef);
    option.text = chkMetaRef->text();
    // The caption's rectangle after the check indicator, as the checkbox's own style lays it out.
    const QRect text = chkMetaRef->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, chkMetaRef);
    const QFontMetrics fm = chkMetaRef->fontMetrics();
    // The gap begins after the lead text and one blank, which is kept free as a margin.
    const int start = fm.horizontalAdvance(kMetaRefLead + QLatin1Char(' '));
    // The room is the width of the blanks less one blank at each end. With a lead of 200 px and
    // blanks of 4 px, for example, start is 204 and room is 268 − 204 − 4 = 60.
    const int room =
        fm.horizontalAdvance(kMetaRefLead + kMetaRefBlanks) - start - fm.horizontalAdvance(QLatin1Char(' '));
    // The field keeps its current width; only its height follows its size hint.
    const int width = txtMetaRef->width();
    QRect field(0, 0, width, txtMetaRef->sizeHint().height());
    // The field is centred in the room and vertically in the checkbox; with the numbers above its
    // centre lies at text.left() + 234.
    field.moveCenter(QPoint(text.left() + start + room / 2, chkMetaRef->height() / 2));
    // chkMetaRef->pos() is relative to the box, which is the parent of both widgets, so this moves
    // the rectangle into the field's coordinates.
    field.translate(chkMetaRef->pos());
    txtMetaRef->setGeometry(field);
    // Raising the field puts it above the checkbox, so it is drawn over the blanks and takes the
    // clicks there.
    txtMetaRef->raise();
}

bool PresentationTab::eventFilter(QObject *watched, QEvent *event)
{
    // The arrow, page and Home/End keys and the wheel over a quality's text move its bar: up
    // raises the quality by 1, a page by 10.
    for (const auto &[text, bar] :
         {std::pair{txtTNQuality, scrTNQuality}, std::pair{txtOPicQuality, scrOPicQuality}}) {
        // Events of any other watched object fall through to the checkbox test below.
        if (watched != text)
            continue;
        // The wheel event goes to the bar unchanged, and returning true keeps the text from
        // handling it as well.
        if (event->type() == QEvent::Wheel) {
            QCoreApplication::sendEvent(bar, event);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            // These are the keys a vertical scroll bar moves by; up goes toward −100, which shows
            // as a higher quality.
            static const QList<int> barKeys = {Qt::Key_Up,       Qt::Key_Down, Qt::Key_PageUp,
                                               Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
            // Keys not in the list pass on to the text as usual.
            if (barKeys.contains(static_cast<QKeyEvent *>(event)->key())) {
                QCoreApplication::sendEvent(bar, event);
                return true;
            }
        }
    }
    // Every change of the checkbox's size, position or visibility moves the seconds field, since
    // the field sits in no layout that could follow it.
    if (watched == chkMetaRef &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show))
        placeMetaRefField();
    // The event is not consumed here, so the checkbox still handles it itself.
    return QWidget::eventFilter(watched, event);
}

} // namespace vtm
