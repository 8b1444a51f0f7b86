// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fakes.h"
#include "generator/gallerymanifest.h"
#include "generator/generationrun.h"
#include "generator/planmaker.h"
#include "project/filestamp.h"
#include "testsupport.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace vtm::test {

class RecordingObserver : public GenerationObserver {
public:
    std::vector<int> progress;
    std::vector<int> started;
    std::function<void(int percent)> onProgress;
    std::function<void(int index)> onPicture;

    void progressChanged(int percent) override
    {
        progress.push_back(percent);
        if (onProgress)
            onProgress(percent);
    }
    void pictureStarting(int index) override
    {
        started.push_back(index);
        if (onPicture)
            onPicture(index);
    }
};

// A source folder with pictures made here, a target folder and an own template file.
class GalleryFixture {
public:
    GalleryFixture()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("src"));
        QDir(m_dir.path()).mkpath(QStringLiteral("out"));
        input.programFolder = m_program.path();
        prompter.defaultAnswer = Prompter::Answer::No; // unless a test says otherwise
        ProjectSettings &s = input.settings;
        s.SaveDir = out();
        s.optPattern = 1;
        s.txtPattern = path(QStringLiteral("design.html"));
        setTemplate("<VIGNETTARIUM_SOURCE>");
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString src() const { return path(QStringLiteral("src")); }
    QString out() const { return path(QStringLiteral("out")); }
    QString outFile(const QString &relative) const { return out() + QLatin1Char('/') + relative; }

    void setTemplate(const QByteArray &bytes) { writeFile(input.settings.txtPattern, bytes); }

    // A JPEG picture in the source folder (or another folder below the fixture), padded after
    // its end marker to exactly kPictureBytes, so that pages can show a known file size.
    static constexpr int kPictureBytes = 2048;
    void addPicture(const QString &name, int width = 16, int height = 12, const QString &folder = {})
    {
        const QString dir = folder.isEmpty() ? src() : path(folder);
        const QString file = dir + QLatin1Char('/') + name;
        writePicture(file, width, height, "JPEG");
        QByteArray bytes = readFile(file);
        if (bytes.size() < kPictureBytes)
            writeFile(file, bytes + QByteArray(kPictureBytes - bytes.size(), '\0'));
        input.pictures.append({dir, name, QStringLiteral("Titel ") + name, QString()});
    }
    void addPictures(const QStringList &names)
    {
        for (const QString &name : names)
            addPicture(name);
    }

    GenerationReport run(GenerationObserver *observer = nullptr)
    {
        GenerationRun generation(input, prompter, opener, observer);
        if (observer == &this->observer)
            m_current = &generation;
        GenerationReport report = generation.run();
        m_current = nullptr;
        return report;
    }
    // The run that is going on, for an observer that cancels it.
    GenerationRun *current() const { return m_current; }

    // Every file below the target folder, relative, sorted; the run's manifest is its own note,
    // not part of the gallery.
    QStringList outputFiles() const
    {
        QStringList files;
        const QDir root(out());
        std::function<void(const QString &)> walk = [&](const QString &dir) {
            for (const QFileInfo &info :
                 QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
                if (info.isDir())
                    walk(info.filePath());
                else if (info.filePath() != root.filePath(GalleryManifest::fileName()))
                    files << root.relativeFilePath(info.filePath());
            }
        };
        walk(out());
        files.sort();
        return files;
    }

    // The stamp of every file outputFiles() lists: equal stamps after a run mean it wrote nothing.
    std::map<QString, FileStamp> stamps() const
    {
        std::map<QString, FileStamp> result;
        for (const QString &file : outputFiles())
            result[file] = stampFile(outFile(file)).value_or(FileStamp{});
        return result;
    }

    GenerationInput input;
    ScriptedPrompter prompter;
    RecordingOpener opener;
    RecordingObserver observer;

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_program;
    GenerationRun *m_current = nullptr;
};

} // namespace vtm::test
