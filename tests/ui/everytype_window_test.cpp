// SPDX-License-Identifier: GPL-3.0-or-later
// Every kind of picture phones, cameras and print work bring, through the window: a folder of them
// goes into the picture list with an icon for each, the preview shows each upright, and the
// window's run makes the gallery, with the HEIC and TIFF originals published as JPEGs.
#include "colourfixtures.h"
#include "fakes.h"
#include "fixtures.h"
#include "heiffixtures.h"
#include "testsupport.h"
#include "ui/mainwindow/desktopapp.h"
#include "ui/mainwindow/generationcontroller.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/picturelist/iconloader.h"
#include "ui/picturelist/pictureadder.h"
#include "ui/picturelist/picturelistpanel.h"
#include "ui/widgets/filedialog.h"

#include <QAction>
#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace vtm;

Q_DECLARE_METATYPE(vtm::GenerationReport::Outcome)

namespace {

const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), yellow = qRgb(255, 255, 0);

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(98);
    return writer.write(image) ? bytes : QByteArray();
}

struct Kind {
    QString name;
    QByteArray bytes;
    QSize upright;
    // For the pictures of four coloured quarters: where they are once upright.
    std::optional<test::Corners> corners;
};

// The fixtures of the HEIF and colour tests, one of each kind.
std::vector<Kind> everyKind()
{
    std::vector<Kind> kinds;
    const QSize patches(test::kColumns * test::kPatch, test::kRows * test::kPatch);
    const test::Corners turnedRight{blue, red, yellow, green};

    // A phone's grid of tiles (512 pixels there, 64 here) that the file turns itself, with an
    // EXIF orientation that says the same turn and must not turn it twice.
    test::HeifLayout grid;
    for (const QRgb colour : {red, green, blue, yellow}) {
        QImage tile(64, 64, QImage::Format_RGB32);
        tile.fill(colour);
        grid.tiles.push_back(test::codedPictureOf(test::heifEncoded(tile)).value_or(test::CodedPicture{}));
    }
    grid.gridRows = grid.gridColumns = 2;
    grid.gridSize = QSize(128, 96);
    grid.rotation = 3;
    grid.exifTiff = test::exifTiffWithOrientation(6);
    kinds.push_back({QStringLiteral("a-raster.heic"), test::heifAssembled(grid), {96, 128}, turnedRight});
    // One coded picture, turned by its EXIF orientation only.
    const QByteArray turnedJpeg = test::withExifOrientation(test::jpegBytes(test::quartersImage(128, 96)), 6,
                                                            test::ExifPlacement::First);
    kinds.push_back(
        {QStringLiteral("b-einzeln.heic"), test::heifEncodedJpeg(turnedJpeg), {96, 128}, turnedRight});
    kinds.push_back({QStringLiteral("c.avif"),
                     test::heifEncoded(test::quartersImage(128, 96), {QStringLiteral("-A")}),
                     {128, 96},
                     test::Corners{red, green, blue, yellow}});

    const QByteArray rgbJpeg = test::jpegBytes(test::patchImage(test::rgbPatches()), 95);
    const QByteArray adobe = test::readFile(QString::fromLatin1(test::kAdobeRgb));
    kinds.push_back(
        {QStringLiteral("d-p3.jpg"), test::withIccProfile(rgbJpeg, test::displayP3Profile()), patches, {}});
    kinds.push_back({QStringLiteral("e-adobe.jpg"), test::withIccProfile(rgbJpeg, adobe), patches, {}});
    kinds.push_back({QStringLiteral("f-adobe-exif.jpg"), test::withAdobeRgbExif(rgbJpeg), patches, {}});
    kinds.push_back({QStringLiteral("g-cmyk.jpg"), test::cmykJpeg(test::cmykPatches(), false), patches, {}});
    kinds.push_back(
        {QStringLiteral("h-cmyk-invertiert.jpg"), test::cmykJpeg(test::cmykPatches(), true), patches, {}});
    kinds.push_back({QStringLiteral("i-grau.png"),
                     test::pngWithProfile(test::patchImage(test::greyPatches(), QImage::Format_Grayscale8),
                                          test::greyProfile()),
                     patches,
                     {}});
    QImage wide = test::quartersImage(128, 96).convertToFormat(QImage::Format_RGBX64);
    wide.setColorSpace(QColorSpace::fromIccProfile(test::readFile(QString::fromLatin1(test::kProPhoto))));
    kinds.push_back({QStringLiteral("j-16bit.tif"), encoded(wide, "tiff"), {128, 96}, {}});
    return kinds;
}

TEST(EveryPictureType, TheWindowListsPreviewsAndPublishesThemAll)
{
    test::TempProgramFolder folder;
    const std::vector<Kind> kinds = everyKind();
    QStringList names;
    for (const Kind &k : kinds) {
        ASSERT_FALSE(k.bytes.isEmpty()) << k.name.toStdString();
        ASSERT_TRUE(test::writeFile(folder.file(QStringLiteral("Fotos/") + k.name), k.bytes));
        names << k.name;
    }

    MainWindow window;
    const DesktopParts parts = assembleMainWindow(window);
    test::ScriptedPrompter prompter;
    window.setPrompter(&prompter);
    window.folderDialog().setBackend(
        [&](const FolderDialog::Request &) { return folder.file(QStringLiteral("Fotos")); });
    Project p;
    p.Settings = defaultSettings(folder.path());
    p.Settings.SaveDir = folder.file(QStringLiteral("galerie"));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("galerie")));
    p.Settings.optPattern = 1;
    p.Settings.txtPattern = folder.file(QStringLiteral("eigen.html"));
    ASSERT_TRUE(test::writeFile(p.Settings.txtPattern, "<html><body><VIGNETTARIUM_SOURCE></body></html>"));
    p.Settings.chkGFX = 0;          // full paths, with an icon in each row
    p.Settings.chkConvertOPics = 0; // originals published as they are, where browsers show them
    p.Settings.chkGenThumbnails = 1;
    window.applyValues(p);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // "Ordner hinzufügen..." takes every one of them.
    window.findChild<QAction *>(QStringLiteral("ml_AddFolder"))->trigger();
    QTRY_VERIFY(!parts.pictures->adder()->running());
    QStringList listed;
    for (const PictureEntry &e : window.project().Pictures)
        listed << e.FileName;
    EXPECT_EQ(listed, names);

    // An icon for each row, made in the background.
    auto *list = parts.pictures->findChild<QListView *>(QStringLiteral("lstGFX"));
    ASSERT_NE(list, nullptr);
    const auto iconShown = [&](int row) {
        const QImage icon = list->model()
                                ->index(row, 0)
                                .data(Qt::DecorationRole)
                                .value<QIcon>()
                                .pixmap(QSize(48, 48))
                                .toImage();
        return !icon.isNull() && icon.pixelColor(24, 24).alpha() > 0;
    };
    // Icons are made for the rows in sight: each row is brought into sight in turn.
    for (int row = 0; row < int(kinds.size()); ++row) {
        list->scrollTo(list->model()->index(row, 0));
        EXPECT_TRUE(QTest::qWaitFor([&] { return iconShown(row); }, 20000))
            << kinds[std::size_t(row)].name.toStdString() << " has its icon";
    }

    // The preview of each, upright.
    auto *preview = parts.pictures->findChild<QLabel *>(QStringLiteral("imgPreview"));
    ASSERT_NE(preview, nullptr);
    QSignalSpy finished(parts.pictures, &PictureListPanel::previewFinished);
    for (int row = 0; row < int(kinds.size()); ++row) {
        const Kind &k = kinds[std::size_t(row)];
        SCOPED_TRACE(k.name.toStdString());
        finished.clear();
        list->setCurrentIndex(list->model()->index(row, 0));
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_TRUE(finished.first().first().toBool());
        const QImage shown = preview->pixmap().toImage();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.width() > shown.height(), k.upright.width() > k.upright.height())
            << shown.width() << " x " << shown.height();
        if (k.corners) {
            const test::Corners got = test::cornersOf(shown.convertToFormat(QImage::Format_RGB32));
            EXPECT_TRUE(test::near(got.topLeft, k.corners->topLeft, 64)) << std::hex << got.topLeft;
            EXPECT_TRUE(test::near(got.bottomRight, k.corners->bottomRight, 64))
                << std::hex << got.bottomRight;
        }
    }

    // The window's run: a page for each, every thumbnail, the HEIC and TIFF originals as JPEGs.
    window.tabs()->setCurrentIndex(3);
    QSignalSpy ran(parts.generation, &GenerationController::runFinished);
    QTest::mouseClick(window.createButton(), Qt::LeftButton);
    ASSERT_TRUE(ran.wait(120000));
    ASSERT_EQ(ran.first().first().value<GenerationReport::Outcome>(), GenerationReport::Outcome::Completed)
        << prompter.texts().join(QLatin1Char('\n')).toStdString();
    const QDir out(folder.file(QStringLiteral("galerie/index_img")));
    EXPECT_FALSE(QDir(folder.file(QStringLiteral("galerie"))).entryList({QStringLiteral("*.html")}).isEmpty())
        << "an index page";
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name.toStdString());
        EXPECT_TRUE(out.exists(k.name + QStringLiteral(".html")));
        EXPECT_TRUE(
            out.exists(QStringLiteral("tn_") + QFileInfo(k.name).completeBaseName() + QStringLiteral(".jpg")))
            << out.entryList().join(QLatin1Char(' ')).toStdString();
        if (k.name.endsWith(QLatin1String(".heic")) || k.name.endsWith(QLatin1String(".tif"))) {
            EXPECT_FALSE(out.exists(k.name)) << "browsers show no HEIC, and only one shows TIFF";
            const QImage published(out.filePath(k.name + QStringLiteral(".jpg")));
            EXPECT_EQ(published.size(), k.upright) << "at full size, upright";
        }
    }
}

} // namespace
