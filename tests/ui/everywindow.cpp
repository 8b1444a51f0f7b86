// SPDX-License-Identifier: GPL-3.0-or-later
#include "everywindow.h"
#include "project/projectdocument.h"

#include "fakes.h"
#include "memorysecretstore.h"
#include "net/uploadsession.h"
#include "project/projectfile.h"
#include "testsupport.h"
#include "ui/afterrun/followupdialog.h"
#include "ui/afterrun/ftpassistant.h"
#include "ui/afterrun/jssettingsdialog.h"
#include "ui/help/helpwindow.h"
#include "ui/help/infodialog.h"
#include "ui/help/versioncheck.h"
#if VTM_VERSION_CHECK
#include "ui/help/updatedialog.h"
#endif
#include "ui/mainwindow/desktopapp.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/picturelist/pictureadder.h"
#include "ui/picturelist/picturelistpanel.h"
#include "ui/widgets/colorpicker.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace vtm::test {

namespace {

const QString kGallery = QStringLiteral("/home/anna/Bilder/Urlaub in Südtirol 2024/Galerie");

// Shows the window, waits until the window system has exposed it, then runs pending events so
// layouts and deferred updates are done before a visitor measures or captures it. A window that is
// never exposed fails the expectation, with its object name as the message.
void showAndSettle(QWidget *window)
{
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window)) << window->objectName().toStdString();
    QCoreApplication::processEvents();
}

// Builds a project from the default settings for the given program folder, with title, save folder
// and FTP fields filled. It adds one picture entry per .jpg in the demo pictures below the folder
// named by VTM_SOURCE_DIR, in name order. Each title is the file name without its last suffix, so
// "see.jpg" gets the title "see". If no .jpg is found, the list stays empty and no description is
// set.
Project galleryProject(const QString &programFolder)
{
    Project p;
    p.Settings = defaultSettings(programFolder);
    p.Settings.txtTitle = QStringLiteral("Urlaub in Südtirol");
    p.Settings.SaveDir = kGallery;
    p.Settings.Server = QStringLiteral("ftp.example.org");
    p.Settings.User = QStringLiteral("anna");
    p.Settings.ServerDir = QStringLiteral("/galerien/suedtirol");
    const QDir demo(qEnvironmentVariable("VTM_SOURCE_DIR") + QStringLiteral("/demo/pictures"));
    for (const QString &name : demo.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
        PictureEntry entry = newPictureEntry(demo.absolutePath(), name);
        entry.FileTitle = QFileInfo(name).completeBaseName();
        p.Pictures << entry;
    }
    if (!p.Pictures.isEmpty())
        p.Pictures[0].FileDesc = QStringLiteral("Abendlicht über den Hügeln,\r\nkurz vor Sonnenuntergang.");
    return p;
}

// Builds the main window with its parts and fills it with the gallery project. It shows the
// window, selects the first picture and waits for its preview, then visits the four tabs.
// Afterwards it drops many files to catch the add-pictures progress dialog, opens the context help
// window and finally shows the color picker, visiting each of them.
void visitMainWindow(const std::function<void(const WindowView &)> &visit, const QString &programFolder)
{
    // The test mode's own settings: no projects of earlier tests in "Zuletzt geöffnet".
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vignettarium"),
              QStringLiteral("Vignettarium"))
        .clear();
    MainWindow window;
    ScriptedPrompter prompter;
    window.setPrompter(&prompter);
    // The returned parts give access to the picture list panel, which is used below for the
    // selection, the preview signal and the drop.
    const DesktopParts parts = assembleMainWindow(window);
    window.fillTemplateList();
    ProjectDocument document;
    Project &project = document.project();
    project = galleryProject(programFolder);
    // The project file path feeds projectWindowTitle below, so the title bar shows a realistic
    // project name.
    project.ProjectFile = QStringLiteral("/home/anna/Dokumente/Urlaub in Südtirol.vtmini");
    project.Settings.chkGFX = 1; // the pictures lie in a folder of the test
    // The project goes into the window's controls before the window is shown, so the first
    // exposure already shows the filled fields.
    window.applyValues(project);
    window.setWindowTitle(projectWindowTitle(project.ProjectFile));
    showAndSettle(&window);
    // Selecting row 0 starts the preview of the first picture. The wait's result is not checked:
    // after at most five seconds the tabs are visited whether or not previewFinished arrived.
    parts.pictures->list()->setCurrentIndex(parts.pictures->model()->index(0));
    QSignalSpy preview(parts.pictures, &PictureListPanel::previewFinished);
    preview.wait(5000);
    // Entry i names tab i, and the visitor receives these names as its screenshot names. The order
    // must therefore follow the tab order, and the loop bound of 4 must match the array.
    const char *names[] = {"tab-bildauswahl", "tab-praesentation", "tab-design", "tab-erstellen"};
    for (int tab = 0; tab < 4; ++tab) {
        window.tabs()->setCurrentIndex(tab);
        // Processing events after the switch lets the newly shown page lay itself out before it is
        // visited.
        QCoreApplication::processEvents();
        visit({QLatin1String(names[tab]), &window});
    }

    // Many dropped files: the add is held after its first batch until its progress shows.
    window.tabs()->setCurrentIndex(0);
    QList<QUrl> many;
    // Creates 1250 empty files, IMG_0001.JPG to IMG_1250.JPG, under Import in the program folder.
    // The arg call pads to four decimal digits, so i = 0 gives IMG_0001.JPG. Only the number of
    // files matters here, not their content.
    for (int i = 0; i < 1250; ++i) {
        const QString path =
            programFolder + QStringLiteral("/Import/IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0'));
        EXPECT_TRUE(writeFile(path, {}));
        many << QUrl::fromLocalFile(path);
    }
    // std::exchange returns the old value, so the first progressed call sees false and goes on,
    // while every later call returns at once. After the add, held tells whether the progress
    // dialog was reached at all.
    bool held = false;
    const auto holder =
        QObject::connect(parts.pictures->adder(), &PictureAdder::progressed, &window, [&](int, int) {
            if (std::exchange(held, true))
                return;
            auto *progress = window.findChild<QProgressDialog *>(QStringLiteral("dlgAddPictures"));
            EXPECT_TRUE(QTest::qWaitFor([progress] { return progress->isVisible(); }));
            QCoreApplication::processEvents();
            visit({QStringLiteral("bilder-hinzufuegen"), progress});
            // Cancelling lets the add end early, and the wait on running() below waits for exactly
            // that.
            progress->cancel();
        });
    // The drag enter is sent before the drop, as in a real drag, so the viewport can accept the
    // drag before it receives the drop. Both go to the centre of the viewport, the widget of the
    // list view that receives drag events.
    QMimeData mime;
    mime.setUrls(many);
    QWidget *rows = parts.pictures->list()->viewport();
    QDragEnterEvent enter(rows->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(rows, &enter);
    QDropEvent drop(QPointF(rows->rect().center()), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(rows, &drop);
    // qWaitFor uses its default timeout here. A run that never stops only fails this expectation,
    // and the test goes on.
    EXPECT_TRUE(QTest::qWaitFor([&parts] { return !parts.pictures->adder()->running(); }));
    QObject::disconnect(holder);
    EXPECT_TRUE(held);

    // Switching help on and asking for entry 0 opens the help window. window() is checked before
    // use, so a missing help window fails only the expectation above it.
    ContextHelp *help = window.findChild<ContextHelp *>();
    help->setSwitchedOn(true);
    help->showEntry(0);
    EXPECT_NE(help->window(), nullptr);
    if (help->window()) {
        showAndSettle(help->window());
        visit({QStringLiteral("assistent"), help->window()});
    }

    ColorPicker *picker = window.colorPicker();
    showAndSettle(picker);
    visit({QStringLiteral("farbauswahl"), picker});
    // The picker is shown as its own window for its visit, then hidden again.
    picker->hide();
}

// Builds a run outcome of two pages whose first index page lies in kGallery, and writes one real
// file to upload. It then visits the follow-up dialog without and with a failed file, the FTP
// assistant at its credentials step and at its transfer step, and the popup settings dialog. Each
// dialog lives in its own block, so it is destroyed before the next one is built.
void visitAfterRunDialogs(const std::function<void(const WindowView &)> &visit, const QString &programFolder)
{
    ProjectDocument document;
    Project &project = document.project();
    project = galleryProject(programFolder);
    RecordingOpener opener;
    ScriptedPrompter prompter;
    MemorySecretStore store;

    RunOutcome outcome;
    outcome.pageCount = 2;
    outcome.firstIndexPage = kGallery + QStringLiteral("/index1.html");
    // Files of a real size, so that the byte counts of the upload read true.
    const QString upload = programFolder + QStringLiteral("/Galerie/index_img/abendhuegel.jpg");
    // The file has 4'567'890 bytes, about 4.4 MiB, so the byte figures the assistant derives from
    // it are large multi-digit numbers.
    EXPECT_TRUE(writeFile(upload, QByteArray(4'567'890, 'x')));
    outcome.uploadList << upload;
    {
        // The empty callback means that choosing FTP in this dialog does nothing.
        FollowUpDialog dialog(document, outcome, opener, [](const QStringList &) {});
        showAndSettle(&dialog);
        visit({QStringLiteral("folgedialog"), &dialog});
    }
    // One failed file switches the next dialog to its failure texts: a different title and the
    // lblFailed count.
    outcome.failedFiles << kGallery + QStringLiteral("/index_img/abendhuegel.jpg");
    {
        FollowUpDialog dialog(document, outcome, opener, [](const QStringList &) {});
        showAndSettle(&dialog);
        visit({QStringLiteral("folgedialog-fehler"), &dialog});
    }
    {
        FtpAssistant assistant(document, outcome.uploadList, prompter, store);
        showAndSettle(&assistant);
        visit({QStringLiteral("ftp-zugangsdaten"), &assistant});
        assistant.findChild<QPushButton *>(QStringLiteral("cmdNext"))->click();
        // An upload under way, with a file name longer than the status line.
        auto *session = assistant.findChild<UploadSession *>();
        const QString longName =
            kGallery +
            QStringLiteral("/index_img/tn_sonnenuntergang_ueber_dem_rosengarten_vom_karerpass_aus.jpg");
        // Emitting the session's fileStarted signal by hand puts a file name longer than the
        // status line into the transfer step, with no server connection involved.
        Q_EMIT session->fileStarted(3, longName, 2'345'678);
        QCoreApplication::processEvents();
        visit({QStringLiteral("ftp-uebertragung"), &assistant});
    }
    {
        JsSettingsDialog dialog(document);
        showAndSettle(&dialog);
        visit({QStringLiteral("popup-fenster"), &dialog});
    }
}

// Visits the version check dialog, only when built with VTM_VERSION_CHECK, and then the info
// dialog. Both get the test's opener or prompter instead of real ones.
void visitHelpDialogs(const std::function<void(const WindowView &)> &visit)
{
    RecordingOpener opener;
    ScriptedPrompter prompter;
#if VTM_VERSION_CHECK
    {
        UpdateSettings settings;
        settings.versionFileUrl = QStringLiteral("http://127.0.0.1:9/version.dat"); // nobody listens
        // With the two second connect timeout, the check against the closed port ends quickly,
        // with a failure.
        settings.connectTimeoutMs = 2000;
        UpdateDialog dialog(settings, UpdateHooks{}, prompter);
        QSignalSpy checked(&dialog, &UpdateDialog::checkFinished);
        showAndSettle(&dialog);
        // checkFinished may already have fired during showAndSettle's event processing. The count
        // check covers that case; otherwise the test waits up to ten seconds.
        EXPECT_TRUE(checked.count() > 0 || checked.wait(10000));
        visit({QStringLiteral("versionspruefung"), &dialog});
    }
#endif
    {
        InfoDialog dialog(opener);
        showAndSettle(&dialog);
        visit({QStringLiteral("informationen"), &dialog});
    }
}

// The room a text needs as the control lays it out: plain text through the font's metrics,
// rich text through a document; wrapped text at the width it has.
QSize neededForText(const QLabel *label, int width)
{
    // Decides between rich and plain text the way the label itself does: either an explicit
    // RichText format, or AutoText whose text Qt::mightBeRichText takes for markup.
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        // With no document margin, only the text is measured. The label's own margin is taken off
        // by the caller.
        document.setDocumentMargin(0);
        document.setHtml(label->text());
        // Without word wrap the document gets no text width, so idealWidth is the width of the
        // unbroken lines.
        if (label->wordWrap())
            document.setTextWidth(width);
        // qCeil rounds fractional sizes up: a text of 120.3 px reports 121, so a text that needs
        // part of a pixel more than it has still counts as clipped.
        return QSize(qCeil(document.idealWidth()), qCeil(document.size().height()));
    }
    // Vertical centring in the tall measuring box would add a rounding pixel.
    int flags =
        int(label->alignment() & Qt::AlignHorizontal_Mask) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    // A label with a buddy draws "&x" as an underlined x, so the ampersand takes no width. Without
    // a buddy it is drawn literally and measured too.
    if (label->buddy())
        flags |= Qt::TextShowMnemonic;
    // The measuring box has the available width and a height of 100000 px, so the height never
    // limits wrapping. boundingRect then returns the size the text actually takes.
    return label->fontMetrics().boundingRect(QRect(0, 0, width, 100000), flags, label->text()).size();
}

} // namespace

void visitEveryWindow(const std::function<void(const WindowView &)> &visit)
{
    // cleanPath drops a trailing slash and doubled slashes, so "/tmp/vtm/" becomes "/tmp/vtm" and
    // the paths appended later get exactly one slash.
    const QString programFolder = QDir::cleanPath(qEnvironmentVariable("VIGNETTARIUM_HOME"));
    visitMainWindow(visit, programFolder);
    visitAfterRunDialogs(visit, programFolder);
    visitHelpDialogs(visit);
}

// The part of `control` that its ancestors leave visible, in its own coordinates.
static QRect visiblePart(const QWidget *control)
{
    // Walks up from the control until it reaches its window. offset adds up each widget's
    // position, so it is the control's origin in the current parent. Each parent's rect, shifted
    // back by that offset, is intersected with the result. Example: a control 60 px wide at x = 10
    // in a parent 50 px wide keeps the range 0..40, so 40 px are visible. A control that is itself
    // a window keeps its whole rect.
    QRect visible = control->rect();
    QPoint offset;
    for (const QWidget *w = control; !w->isWindow(); w = w->parentWidget()) {
        offset += w->pos();
        visible &= w->parentWidget()->rect().translated(-offset);
    }
    return visible;
}

QStringList clippedTexts(const QWidget *window)
{
    QStringList clipped;
    // Formats one line per clipped control: the object name, at most the first 40 characters of
    // its text, the size needed and the size shown.
    auto note = [&clipped](const QWidget *control, QSize needed, QSize has) {
        clipped << QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                       .arg(control->objectName(), control->property("text").toString().left(40))
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(has.width())
                       .arg(has.height());
    };
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        // Skips hidden controls, empty texts, and children that belong to another top-level
        // window, so each window reports only its own controls.
        if (!label->isVisibleTo(window) || label->text().isEmpty() || label->window() != window)
            continue;
        const int margin = label->margin();
        // The label's margin is taken off every side of the contents rect. For example, contents
        // of 200x30 with margin 4 leave 192x22 for the text.
        const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        const QSize needed = neededForText(label, room.width());
        // Intersecting with the visible part means a label cut off by one of its parents counts
        // with only the size the user sees.
        const QSize shown = room.intersected(visiblePart(label)).size();
        // The control is clipped if either dimension falls short. A text that fits in width but is
        // too tall is reported as well.
        if (needed.width() > shown.width() || needed.height() > shown.height())
            note(label, needed, shown);
    }
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(window) || button->text().isEmpty() || button->window() != window)
            continue;
        // Push buttons ask for a style minimum wider than short captions need.
        const QSize needed = qobject_cast<const QPushButton *>(button)
                                 ? QSize(button->fontMetrics().horizontalAdvance(button->text()) + 8,
                                         button->fontMetrics().height())
                                 : button->sizeHint();
        // Buttons are compared with the visible part of their whole rect, not their contents rect,
        // since their needed size already covers what sizeHint includes.
        const QSize shown = visiblePart(button).size();
        if (needed.width() > shown.width() || needed.height() > shown.height())
            note(button, needed, shown);
    }
    return clipped;
}

} // namespace vtm::test
