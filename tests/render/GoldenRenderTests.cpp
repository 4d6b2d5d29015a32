// Whole renders of real photographs held to kept pictures: the baboon
// through a preset's chain with its look-up table, grading and lens blur,
// and the fruit photograph cut out, graded as an element and laid over a
// catalogue sky. Both are scaled down to keep the test fast. The kept
// pictures live in tests/render/golden/; after a deliberate change of how
// the program draws, regenerate them with
//
//   VISTALOOM_UPDATE_GOLDEN=1 tests/render_tests --gtest_filter='GoldenRender*'
//
// (from the build folder) and look at them before committing. A failing
// comparison saves the actual and expected pictures in the build folder's
// golden-failures/ and names them. Tolerance: no channel more than 2 of
// 255 from the kept picture and at most 0.1% of channels more than 1
// (float rounding of the AVX2 and plain forms).
#include "RenderTestSupport.h"

#include "render/RenderChain.h"
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/ElementColorFilter.h"
#include "render/kernels/KernelRegistry.h"

#include "platform/Services.h"
#include "platform/resources/Resources.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include <cmath>
#include <map>
#include <tuple>

namespace golden_render {

const QString photoFolder = QStringLiteral("/usr/share/doc/opencv-doc/examples/data");

QImage resource(const char* name)
{
    return platform::Services::current().resources().image(QString::fromLatin1(name));
}

// An opencv-doc sample photograph scaled to `width` pixels wide.
QImage photograph(const char* name, int width)
{
    const QImage photo(photoFolder + QLatin1Char('/') + QString::fromLatin1(name));
    if (photo.isNull())
        return {};
    return photo.scaledToWidth(width, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

QImage drawn(const KernelImage& recipe)
{
    const auto plan = preparePlan(recipe);
    if (!plan)
        return {};
    RenderContext context;
    return context.render(*plan);
}

// The baboon through a preset: its table, a grade, grain and a lens blur
// that keeps the centre sharp. `table` is the preset's look-up table.
QImage presetWithLensBlur(const QImage& table)
{
    RenderSnapshot s;
    s.photo = photograph("baboon.jpg", 160);
    s.lutImage = table;
    QImage mask(32, 32, QImage::Format_Grayscale8);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            mask.scanLine(y)[x] = uchar(std::min(255.0, std::hypot(x - 15.5, y - 15.5) * 18.0));
    s.guideImage = mask;
    s.blurMaskImage = mask;
    s.hasMaskImage = true;
    OEImageProperties& ip = s.ip;
    ip.filterIntensity = 1.f;
    ip.exposure = 0.2f, ip.contrast = 1.1f, ip.gamma = 0.9f, ip.saturation = 1.2f, ip.vignette = 0.3f;
    ip.filmGrain = 0.2f, ip.temperature = 0.3f, ip.vibrance = 0.4f;
    ip.blur = 0.6f, ip.apertureSides = 6, ip.rimBoost = 0.2f, ip.blurHighlights = 0.5f;
    return drawn(renderChain(s, KernelRegistry::shared(), lensBlurStage));
}

// The fruit photograph cut out by an ellipse, graded as an element and laid
// over a catalogue sky, as the canvas composes layers (8-bit premultiplied,
// source over).
QImage elementOverSky()
{
    QImage element = photograph("fruits.jpg", 96).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double cx = element.width() / 2.0, cy = element.height() / 2.0;
    for (int y = 0; y < element.height(); ++y)
        for (int x = 0; x < element.width(); ++x) {
            const double d = std::hypot((x + 0.5 - cx) / cx, (y + 0.5 - cy) / cy);
            const int alpha = int(std::clamp((1.0 - d) * 8.0, 0.0, 1.0) * 255.0 + 0.5);
            const QRgb c = element.pixel(x, y);
            element.setPixel(x, y, qPremultiply(qRgba(qRed(c), qGreen(c), qBlue(c), alpha)));
        }
    ElementColorFilter grade(KernelRegistry::shared());
    grade.inputImage = KernelImage::fromImage(element);
    grade.ep.gamma = 1.1f, grade.ep.saturation = 1.3f, grade.ep.exposure = 0.2f, grade.ep.contrast = 1.2f;
    grade.ep.hueShift = 0.05f, grade.ep.bottomFade = 0.4f;
    const QImage graded = drawn(grade.outputImage());

    QImage sky = resource("sky_cotton_clouds.jpg");
    if (sky.isNull() || graded.isNull())
        return {};
    QImage picture = sky.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    painter.drawImage(QPoint(40, 40), graded);
    painter.end();
    return picture;
}

QString goldenPath(const QString& name)
{
    return QStringLiteral(QT_TESTCASE_SOURCEDIR "/render/golden/") + name + QStringLiteral(".png");
}

// Largest channel difference and how many channels differ by more than 1.
std::pair<int, qint64> difference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    qint64 over = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            for (const int d : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))}) {
                largest = std::max(largest, d);
                over += d > 1;
            }
        }
    return {largest, over};
}

// Whether `actual` is the kept picture `name` within the tolerance.
bool matchesGolden(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return false;
    const auto [largest, over] = difference(actual, expected);
    const qint64 channels = qint64(actual.width()) * actual.height() * 4;
    return largest <= 2 && over * 1000 <= channels;
}

// Compares with the kept picture, or keeps `actual` as it when asked to.
void expectGolden(const QString& name, const QImage& actual)
{
    ASSERT_FALSE(actual.isNull()) << "nothing drawn";
    const QString path = goldenPath(name);
    if (qEnvironmentVariableIntValue("VISTALOOM_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(actual.convertToFormat(QImage::Format_ARGB32).save(path)) << qPrintable(path);
        return;
    }
    const QImage expected(path);
    ASSERT_FALSE(expected.isNull()) << "no kept picture at " << qPrintable(path);
    if (matchesGolden(actual, expected))
        return;
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("golden-failures"));
    QDir().mkpath(folder);
    const QString actualPath = folder + QLatin1Char('/') + name + QStringLiteral("-actual.png");
    const QString expectedPath = folder + QLatin1Char('/') + name + QStringLiteral("-expected.png");
    actual.save(actualPath);
    expected.save(expectedPath);
    if (actual.size() != expected.size()) {
        ADD_FAILURE() << name.toStdString() << " is " << actual.width() << " x " << actual.height()
                      << ", its kept picture " << expected.width() << " x " << expected.height() << "; saved "
                      << qPrintable(actualPath) << " and " << qPrintable(expectedPath);
        return;
    }
    const auto [largest, over] = difference(actual, expected);
    ADD_FAILURE() << name.toStdString() << " differs from its kept picture (largest " << largest << ", " << over
                  << " channels beyond 1); saved " << qPrintable(actualPath) << " and " << qPrintable(expectedPath);
}

class GoldenRender : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        if (QImage(photoFolder + QStringLiteral("/baboon.jpg")).isNull())
            GTEST_SKIP() << "the opencv-doc package's sample photographs are missing";
    }
};

TEST_F(GoldenRender, ThePresetWithLensBlurDrawsTheKeptPicture)
{
    const QImage table = resource("lut_portra.png");
    ASSERT_FALSE(table.isNull());
    const QImage drawnPicture = presetWithLensBlur(table);
    expectGolden(QStringLiteral("baboon-preset-lens-blur"), drawnPicture);

    // The comparison notices one entry of the table changed: the entry most
    // of the photograph's pixels fall next to.
    const QImage photo = photograph("baboon.jpg", 160);
    const int levels = int(std::lround(std::cbrt(double(table.width()) * table.height())));
    ASSERT_EQ(levels * levels * levels, table.width() * table.height());
    const int tiles = table.width() / levels;
    std::map<std::tuple<int, int, int>, int> count;
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            const QRgb c = photo.pixel(x, y);
            auto cell = [&](int v) { return int(std::lround(v * (levels - 1) / 255.0)); };
            ++count[{cell(qRed(c)), cell(qGreen(c)), cell(qBlue(c))}];
        }
    const auto busiest = std::max_element(count.begin(), count.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    const auto [r, g, b] = busiest->first;
    QImage changed = table.convertToFormat(QImage::Format_RGB32);
    const QPoint at((b % tiles) * levels + r, (b / tiles) * levels + g);
    const QRgb was = changed.pixel(at);
    changed.setPixel(at, qRgb(255 - qRed(was), qGreen(was), 255 - qBlue(was)));
    const QImage expected(goldenPath(QStringLiteral("baboon-preset-lens-blur")));
    EXPECT_FALSE(matchesGolden(presetWithLensBlur(changed), expected)) << "one table entry changed";
}

TEST_F(GoldenRender, AGradedElementOverASkyDrawsTheKeptPicture)
{
    expectGolden(QStringLiteral("fruit-element-over-sky"), elementOverSky());
}

} // namespace golden_render
