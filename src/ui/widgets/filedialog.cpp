// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/filedialog.h"

#include "imaging/picturetypes.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace vtm {

namespace {

// Qt's file list writes dates and sizes in the system's language ("13 Dec 2026", "996 bytes");
// the program's dialogs show them in German whatever the system speaks.
class GermanFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale locale;
        if (index.column() == kSizeColumn && !files->isDir(source)) {
            const qint64 bytes = files->size(source);
            return bytes < 1024 ? locale.toString(bytes) + QStringLiteral(" Byte")
                                : locale.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
        }
        if (index.column() == kDateColumn)
            return locale.toString(files->lastModified(source), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int kSizeColumn = 1; // QFileSystemModel's columns
    static constexpr int kDateColumn = 3;
};

void showGermanFileColumns(QFileDialog &dialog)
{
    dialog.setProxyModel(new GermanFileColumns(&dialog));
}

// Qt's dialog opens at a size that cuts long file names and the picture types' filter; it opens
// wide enough for the widest filter and about a hundred characters of names, within the screen.
void giveRoom(QFileDialog &dialog, const QStringList &filters)
{
    const QFontMetrics metrics(dialog.font());
    int widest = 0;
    for (const QString &filter : filters)
        widest = std::max(widest, metrics.horizontalAdvance(filter));
    // Beside the filter: its label, the combo box's arrow, the buttons' column and the margins.
    const int besideFilter = metrics.horizontalAdvance(QStringLiteral("Dateiname:")) + 240;
    QSize size = dialog.sizeHint()
                     .expandedTo(QSize(widest + besideFilter, 0))
                     .expandedTo(QSize(metrics.averageCharWidth() * 100, metrics.height() * 28));
    if (const QScreen *screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    dialog.resize(size);
}

} // namespace

QStringList FileDialog::nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            continue;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters;
}

QString FileDialog::pictureFilter(Clips clips)
{
    QStringList all, allPatterns, each;
    for (const PictureType &type : readablePictureTypes()) {
        if (type.clip && clips == Clips::Left)
            continue;
        QStringList shown, patterns;
        for (const QString &suffix : type.suffixes) {
            shown << QStringLiteral("*.") + suffix;
            patterns << QStringLiteral("*.") + suffix;
        }
        all << shown;
        allPatterns << patterns;
        each << QStringLiteral("%1 (%2)|%3|")
                    .arg(type.description, shown.join(QStringLiteral(", ")), patterns.join(QLatin1Char(';')));
    }
    return QStringLiteral("Alle unterstützten Dateitypen (%1)|%2|")
               .arg(all.join(QStringLiteral(", ")), allPatterns.join(QLatin1Char(';'))) +
           each.join(QString());
}

static QStringList runQtDialog(const FileDialog::Request &r)
{
    // Qt's own dialog behaves the same on every desktop and can be driven in tests.
    QFileDialog dialog(r.owner, r.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    showGermanFileColumns(dialog);
    dialog.setAcceptMode(r.kind == FileDialog::Kind::Save ? QFileDialog::AcceptSave
                                                          : QFileDialog::AcceptOpen);
    if (r.kind == FileDialog::Kind::Open)
        dialog.setFileMode(r.allowMultiselect
                               ? QFileDialog::ExistingFiles
                               : (r.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    dialog.setOption(QFileDialog::DontConfirmOverwrite,
                     !(r.kind == FileDialog::Kind::Save && r.overwritePrompt));
    const QStringList filters = FileDialog::nameFilters(r.filter);
    // The descriptions name their patterns already; the appended list is for matching only.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(qBound(0, r.filterIndex - 1, filters.size() - 1)));
    }
    if (!r.defaultExt.isEmpty())
        dialog.setDefaultSuffix(r.defaultExt);
    if (!r.initDir.isEmpty())
        dialog.setDirectory(r.initDir);
    if (!r.fileName.isEmpty())
        dialog.selectFile(r.fileName);
    giveRoom(dialog, filters);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

void FileDialog::show(Kind kind, QWidget *owner)
{
    MultiSelect = false;
    FileName = FileName.left(260);
    // The overwrite prompt and the default extension belong to saving: a save dialog leaves them
    // set, and an open dialog must not ask before "replacing" the file the user wants to open.
    const bool save = kind == Kind::Save;
    QString defaultExt = DefaultExt;
    while (defaultExt.startsWith(QLatin1Char('.')))
        defaultExt.remove(0, 1);
    const Request request{kind,
                          owner,
                          DialogTitle,
                          Filter,
                          InitDir,
                          save ? defaultExt : QString(),
                          FileName,
                          FilterIndex,
                          Flag_FileMustExist,
                          Flag_AllowMultiselect && !save,
                          Flag_OverwritePrompt && save,
                          Flag_ExecutablesOnly && !save};
    QStringList chosen = m_backend ? m_backend(request) : runQtDialog(request);
    FileList.clear();
    if (chosen.isEmpty())
        return; // a cancel keeps FileName, FileTitle and FilePath
    if (chosen.size() > 1) {
        FilePath = QFileInfo(chosen.first()).absolutePath();
        for (const QString &file : chosen)
            FileList << QFileInfo(file).fileName();
        FileTitle.clear();
        MultiSelect = true;
    } else {
        FileName = chosen.first();
        if (save && !request.defaultExt.isEmpty() && QFileInfo(FileName).suffix().isEmpty())
            FileName += QLatin1Char('.') + request.defaultExt;
        FileTitle = QFileInfo(FileName).fileName();
        FilePath = FileName.left(FileName.size() - FileTitle.size());
    }
    while (FilePath.endsWith(QLatin1Char('/')))
        FilePath.chop(1);
}

void FileDialog::setBackend(Backend backend)
{
    m_backend = std::move(backend);
}

void FileDialog::resetForTest()
{
    Backend keep = std::move(m_backend);
    *this = FileDialog();
    m_backend = std::move(keep);
}

// Qt's folder dialog has no room for an instruction, so it is laid into a dialog of ours
// beneath the text, and its own buttons end ours.
static QString runFolderDialog(const FolderDialog::Request &r)
{
    QDialog frame(r.owner);
    frame.setObjectName(QStringLiteral("dlgFolder"));
    frame.setWindowTitle(r.caption);
    auto *layout = new QVBoxLayout(&frame);
    auto *instruction = new QLabel(r.instruction, &frame);
    instruction->setObjectName(QStringLiteral("lblInstruction"));
    instruction->setWordWrap(true);
    layout->addWidget(instruction);
    auto *folders = new QFileDialog(&frame);
    folders->setWindowFlags(Qt::Widget); // a dialog made with no window type becomes a window
    folders->setOption(QFileDialog::DontUseNativeDialog, true);
    showGermanFileColumns(*folders);
    folders->setOption(QFileDialog::ShowDirsOnly, true);
    folders->setFileMode(QFileDialog::Directory);
    folders->setLabelText(QFileDialog::Accept, QStringLiteral("OK")); // the instruction names it
    for (const char *typeRow : {"fileTypeLabel", "fileTypeCombo"})    // folders have no file types
        if (auto *widget = folders->findChild<QWidget *>(QLatin1String(typeRow)))
            widget->hide();
    if (!r.defaultPath.isEmpty() && QFileInfo(r.defaultPath).isDir())
        folders->setDirectory(r.defaultPath);
    layout->addWidget(folders);
    folders->show(); // a dialog shows with its parent only when told to
    QObject::connect(folders, &QFileDialog::accepted, &frame, &QDialog::accept);
    QObject::connect(folders, &QFileDialog::rejected, &frame, &QDialog::reject);
    if (frame.exec() != QDialog::Accepted)
        return {};
    return folders->selectedFiles().value(0);
}

QString FolderDialog::BrowseForFolder(QWidget *owner, const QString &instruction)
{
    const Request request{owner, Caption, instruction, DefaultPath};
    return m_backend ? m_backend(request) : runFolderDialog(request);
}

void FolderDialog::setBackend(Backend backend)
{
    m_backend = std::move(backend);
}

} // namespace vtm
