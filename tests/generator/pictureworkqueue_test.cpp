// SPDX-License-Identifier: GPL-3.0-or-later
#include "generator/pictureworkqueue.h"
#include "testsupport.h"

#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vtm {
namespace {

struct Pictures {
    QTemporaryDir dir;
    std::vector<PictureTask> tasks;
    qint64 largestNeed = 0;
};

// Progressive files, so that each picture's memory need is led by its coefficients.
void makeProgressivePictures(Pictures &p, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString source = p.dir.filePath(QStringLiteral("bild%1.jpg").arg(i));
        QImage image(1200 + 40 * i, 900, QImage::Format_RGB32);
        image.fill(qRgb(40 * i, 120, 200));
        QImageWriter writer(source, "jpeg");
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(image));
        PictureTask task{source,
                         {{p.dir.filePath(QStringLiteral("tn_bild%1.jpg").arg(i)),
                           [](QSize s) { return QSize(s.width() * 200 / s.height(), 200); }, 85}},
                         {}};
        p.largestNeed = std::max(p.largestNeed, estimateConversion(task.source, task.targets).memory);
        p.tasks.push_back(std::move(task));
    }
}

// A budget below every picture's need lets each run alone, one after the other, and every
// picture is still made; a wide budget makes the same files.
TEST(PictureWorkQueue, PicturesAboveTheBudgetRunAloneAndAllAreMade)
{
    for (const int budgetMb : {1, kDefaultMemoryBudgetMb}) {
        Pictures p;
        makeProgressivePictures(p, 6);
        ASSERT_GT(p.largestNeed, qint64(1) << 20);
        const std::vector<PictureTask> tasks = p.tasks;
        PictureWorkQueue queue(std::move(p.tasks), budgetMb, 2);
        for (int i = 0; i < int(tasks.size()); ++i) {
            const PictureResult &result = queue.result(i);
            EXPECT_TRUE(result.conversion.ok()) << result.conversion.error.toStdString();
            EXPECT_EQ(result.sourceSize, QSize(1200 + 40 * i, 900));
            EXPECT_EQ(QImage(tasks[size_t(i)].targets[0].path).height(), 200);
        }
        if (budgetMb == 1)
            EXPECT_EQ(queue.peakMemoryNeed(), p.largestNeed);
        else
            EXPECT_LE(queue.peakMemoryNeed(), 2 * p.largestNeed);
    }
}

// Two large pictures first, then small ones: the second large one waits while small ones run
// beside the first, so the two never need their memory at once, and every picture is made.
TEST(PictureWorkQueue, SmallPicturesGoBesideALargeOne)
{
    Pictures large;
    makeProgressivePictures(large, 2);
    QTemporaryDir dir;
    std::vector<PictureTask> tasks = large.tasks;
    for (int i = 0; i < 6; ++i) {
        const QString source = dir.filePath(QStringLiteral("klein%1.jpg").arg(i));
        ASSERT_TRUE(test::writePicture(source, 300, 200));
        tasks.push_back({source,
                         {{dir.filePath(QStringLiteral("tn_klein%1.jpg").arg(i)),
                           [](QSize) { return QSize(30, 20); }, 85}},
                         {}});
    }
    qint64 smallest = large.largestNeed;
    for (const PictureTask &t : large.tasks)
        smallest = std::min(smallest, estimateConversion(t.source, t.targets).memory);
    // Budgets that admit both large ones at once: one where each takes more than a quarter of it,
    // so they never run together; one where together they take more than an eighth, so small ones
    // go first beside a large one while there are any (when the small ones are done before the
    // first large one, the second may join it: the budget holds both).
    const struct {
        qint64 budget;
        bool apart;
    } cases[] = {{2 * large.largestNeed + (2 << 20), true}, {8 * large.largestNeed, false}};
    for (const auto &c : cases) {
        const int budgetMb = int(c.budget >> 20) + 1;
        ASSERT_LT(qint64(budgetMb) << 20, 16 * smallest);
        if (c.apart) {
            ASSERT_GT(4 * smallest, qint64(budgetMb) << 20);
        }
        PictureWorkQueue queue(std::vector<PictureTask>(tasks), budgetMb, 2);
        for (int i = 0; i < int(tasks.size()); ++i)
            EXPECT_TRUE(queue.result(i).conversion.ok()) << i;
        if (c.apart)
            EXPECT_LT(queue.peakMemoryNeed(), 2 * smallest) << budgetMb;
        else
            EXPECT_LE(queue.peakMemoryNeed(), qint64(budgetMb) << 20) << budgetMb;
    }
}

// The pictures that take longest go first within each stretch of a few per worker, so that no
// core is left alone with one at the end, while results come about nearly in the order of the
// tasks: with one worker, the order in which the thumbnails are written shows the order of work.
TEST(PictureWorkQueue, LongestPicturesGoFirstWithinEachStretch)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        int width, height;
        bool progressive;
    } pictures[] = {
        {"klein", 300, 200, false},          {"gross-progressiv", 1600, 1200, true},
        {"mittel", 800, 600, false},         {"gross", 1600, 1200, false},
        {"klein2", 300, 200, false},         {"klein3", 300, 200, false},
        {"klein4", 300, 200, false},         {"klein5", 300, 200, false},
        {"riesig-danach", 2400, 1800, true},
    };
    const QStringList expected = {"gross-progressiv", "gross",  "mittel", "klein",        "klein2",
                                  "klein3",           "klein4", "klein5", "riesig-danach"};
    std::vector<PictureTask> tasks;
    for (const auto &p : pictures) {
        const QString source = dir.filePath(QStringLiteral("%1.jpg").arg(p.name));
        QImage image(p.width, p.height, QImage::Format_RGB32);
        image.fill(qRgb(90, 140, 60));
        QImageWriter writer(source, "jpeg");
        writer.setProgressiveScanWrite(p.progressive);
        ASSERT_TRUE(writer.write(image));
        tasks.push_back({source,
                         {{dir.filePath(QStringLiteral("tn_%1.jpg").arg(p.name)),
                           [](QSize) { return QSize(40, 30); }, 85}},
                         {}});
    }
    PictureWorkQueue queue(std::move(tasks), kDefaultMemoryBudgetMb, 1);
    std::vector<std::pair<qint64, QString>> written;
    for (int i = 0; i < int(std::size(pictures)); ++i) {
        ASSERT_TRUE(queue.result(i).conversion.ok());
        const QString name = pictures[i].name;
        const auto stamp = stampFile(dir.filePath(QStringLiteral("tn_%1.jpg").arg(name)));
        ASSERT_TRUE(stamp);
        written.emplace_back(stamp->mtimeNs, name);
    }
    std::stable_sort(written.begin(), written.end());
    QStringList order;
    for (const auto &w : written)
        order << w.second;
    EXPECT_EQ(order, expected);
}

// Stopping skips what has not begun; the results asked for afterwards do not wait.
TEST(PictureWorkQueue, StopSkipsWhatHasNotBegun)
{
    Pictures p;
    makeProgressivePictures(p, 8);
    PictureWorkQueue queue(std::move(p.tasks), 1, 1);
    queue.stop();
    int made = 0;
    for (int i = 0; i < 8; ++i)
        made += queue.result(i).conversion.ok() ? 1 : 0;
    EXPECT_LT(made, 8);
}

} // namespace
} // namespace vtm
