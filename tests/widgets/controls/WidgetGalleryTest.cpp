// The widget gallery program run as a reviewer runs it, on the offscreen
// platform: it saves a PNG in which every listed widget's area is painted, and
// the same picture on every run.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Region {
    QString name;
    QRect rect;
};

struct GalleryRun {
    int exitCode = -1;
    QImage picture;
    QList<Region> regions;
    QByteArray errors;
};

GalleryRun runGallery(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VL_WIDGET_GALLERY), arguments);
    GalleryRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = process.readAllStandardError();
    return run;
}

GalleryRun gallery(const QTemporaryDir& dir, const QString& name)
{
    const QString png = dir.filePath(name + ".png");
    const QString tsv = dir.filePath(name + ".tsv");
    GalleryRun run = runGallery({"--gallery", png, "--regions", tsv});
    run.picture.load(png);
    QFile file(tsv);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() == 5)
                run.regions.append({QString::fromUtf8(f[0]), QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt())});
        }
    }
    return run;
}

// Share of a region's pixels that differ from the flat tile colour behind the widgets.
double paintedShare(const QImage& picture, const QRect& rect)
{
    const QColor tile(36, 36, 40);
    int painted = 0, total = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            painted += std::abs(c.red() - tile.red()) + std::abs(c.green() - tile.green()) + std::abs(c.blue() - tile.blue()) > 24;
            ++total;
        }
    return total ? double(painted) / total : 0.0;
}

TEST(WidgetGallery, SavesAPictureWithEveryWidgetPainted)
{
    QTemporaryDir dir;
    const GalleryRun run = gallery(dir, "gallery");
    ASSERT_EQ(run.exitCode, 0) << run.errors.constData();
    ASSERT_FALSE(run.picture.isNull());
    EXPECT_EQ(run.picture.size(), QSize(1240, 970));

    QSet<QString> names;
    for (const Region& region : run.regions) {
        SCOPED_TRACE(region.name.toStdString());
        names.insert(region.name);
        ASSERT_TRUE(QRect(QPoint(0, 0), run.picture.size()).contains(region.rect));
        // Small widgets such as a check mark fill little of their box; a blank box fills nothing.
        EXPECT_GT(paintedShare(run.picture, region.rect), 0.01);
    }
    for (const char* expected : {"ToolIconButton", "CategoryButton row", "TagCloudCollectionView", "Spinner",
                                 "CheckmarkView", "GradientView", "RadialGradientLayer", "BorderShimmerView",
                                 "PrecisionLevelSlider", "HorizontalSliderView", "WordSphere", "DotGalaxy"})
        EXPECT_TRUE(names.contains(expected)) << expected;

    // The word sphere is words on black; the galaxy coloured squares on the tile.
    for (const Region& region : run.regions) {
        if (region.name == "WordSphere") {
            int black = 0;
            for (int y = region.rect.top(); y <= region.rect.bottom(); y += 4)
                for (int x = region.rect.left(); x <= region.rect.right(); x += 4)
                    black += run.picture.pixel(x, y) == qRgb(0, 0, 0);
            EXPECT_GT(black, region.rect.width() * region.rect.height() / 16 / 2);
        }
    }

    // The clouds read a virtual clock and have fixed seeds: a second run shows
    // them the same. (The spinner turns on the wall clock, so the whole picture
    // may differ.)
    const GalleryRun again = gallery(dir, "again");
    ASSERT_EQ(again.exitCode, 0);
    ASSERT_EQ(again.picture.size(), run.picture.size());
    for (const Region& region : run.regions) {
        if (region.name == "WordSphere" || region.name == "DotGalaxy") {
            EXPECT_EQ(again.picture.copy(region.rect), run.picture.copy(region.rect)) << region.name.toStdString();
        }
    }
}

TEST(WidgetGallery, AsksForTheOutputFile)
{
    const GalleryRun run = runGallery({});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains("--gallery"));
}

} // namespace
