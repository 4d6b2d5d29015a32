// The screenshot program's stock-photo screens, run as a separate process on
// the offscreen platform: the grid over the fake service with its coloured
// photos, and the no-results notice.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Saves one screen; its picture, or a null image.
QImage saveScreen(const QString& name, QString* error)
{
    QTemporaryDir folder;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VL_SCREENSHOTS_PROGRAM), {QStringLiteral("--save"), folder.path(), name});
    if (!process.waitForFinished(90000) || process.exitCode() != 0) {
        *error = QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    return QImage(QDir(folder.path()).filePath(name + QStringLiteral(".png")));
}

// The share of clearly coloured pixels in `area`.
double colouredShare(const QImage& image, const QRect& area)
{
    int coloured = 0, total = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            ++total;
            coloured += c.hsvSaturation() > 60 && c.value() > 40;
        }
    return total ? double(coloured) / total : 0.0;
}

TEST(StockPhotoScreenshots, GridShowsTheFakeServicesPhotos)
{
    QString error;
    const QImage shot = saveScreen(QStringLiteral("stockphotos"), &error);
    ASSERT_FALSE(shot.isNull()) << qPrintable(error);
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    EXPECT_LT(colouredShare(shot, QRect(0, 0, 1024, 40)), 0.05);
    EXPECT_GT(colouredShare(shot, QRect(0, 100, 1000, 600)), 0.6);
}

TEST(StockPhotoScreenshots, NoResultsNoticeIsDark)
{
    QString error;
    const QImage shot = saveScreen(QStringLiteral("stockphotos-no-results"), &error);
    ASSERT_FALSE(shot.isNull()) << qPrintable(error);
    EXPECT_LT(colouredShare(shot, QRect(0, 100, 1000, 600)), 0.01);
}

} // namespace
