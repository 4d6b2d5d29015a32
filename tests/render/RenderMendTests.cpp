// The render core end to end over the real catalogue, blur types and
// resources: bad numbers read from a project never black out the picture,
// presets grade and keep the top-gradient pass, every blur type blurs, and
// renders off the main thread work on snapshots without waiting for it.
#include "RenderTestSupport.h"

#include "render/KestruneCore.h"
#include "render/RenderChain.h"
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/FiniteProperties.h"
#include "render/kernels/KernelRegistry.h"

#include "catalogue/KestruneData.h"
#include "catalogue/OELoadManager.h"
#include "catalogue/OEPreset.h"
#include "model/BlurTypeApplication.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "platform/plist/PlistValue.h"
#include "platform/Services.h"
#include "platform/resources/Resources.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <thread>

using namespace render_test;
using platform::PlistArray;
using platform::PlistDictionary;
using platform::PlistValue;

namespace {

class RenderMendTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        OELoadManager::resetShared();
        KestruneData::resetShared();
        OELoadManager::shared().loadData();
        KestruneData::shared().loadBlurTypes();
        ASSERT_GT(OELoadManager::shared().presetTypes.size(), 5);
        ASSERT_GT(KestruneData::shared().blurTypes.size(), 5);
        core = std::make_unique<KestruneCore>(KernelRegistry::shared());
        core->context = std::make_shared<RenderContext>();
    }
    void TearDown() override
    {
        core.reset();
        OELoadManager::resetShared();
        KestruneData::resetShared();
    }
    std::shared_ptr<OEImage> install(const QImage& photo)
    {
        auto image = std::make_shared<OEImage>(photo);
        image->edgeImage = grey(16, 16, 128);
        core->setImage(image);
        return image;
    }
    QImage render(bool topGradientPass = false)
    {
        const auto picture = core->renderImage(false, topGradientPass);
        return picture ? *picture : QImage();
    }
    std::unique_ptr<KestruneCore> core;
};

// A photo-like picture: smooth light from top to bottom with fine detail,
// so blur shows and no channel sits at 0 or 255.
QImage detailedPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int detail = ((x / 2 + y / 2) % 2) ? 40 : -40;
            image.setPixel(x, y, qRgb(120 + detail + y, 100 - detail + x / 2, 90 + detail));
        }
    return image;
}

double meanLevel(const QImage& image, int y0, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum += qRed(p) + qGreen(p) + qBlue(p);
        }
    return sum / (3.0 * image.width() * (y1 - y0));
}

double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// ---------------------------------------------------------------- bad numbers

// Where a real number sits in the record's coded form: its key, then the
// indices down nested arrays (points, vectors, rectangles).
struct RealPath {
    QString key;
    QList<int> indices;
    QString name() const
    {
        QString n = key;
        for (int i : indices)
            n += QStringLiteral("[%1]").arg(i);
        return n;
    }
};

void collectReals(const PlistValue& value, const QString& key, QList<int> indices, QList<RealPath>& out)
{
    if (value.isReal()) {
        out.append({key, indices});
    } else if (value.isArray()) {
        for (int i = 0; i < int(value.size()); ++i) {
            QList<int> next = indices;
            next.append(i);
            collectReals(value.at(i), key, next, out);
        }
    }
}

PlistValue valueAt(const PlistValue& value, const QList<int>& indices, int depth = 0)
{
    return depth == indices.size() ? value : valueAt(value.at(indices[depth]), indices, depth + 1);
}

PlistValue replacedAt(const PlistValue& value, const QList<int>& indices, const PlistValue& with, int depth = 0)
{
    if (depth == indices.size())
        return with;
    PlistArray array = value.toArray();
    array[indices[depth]] = replacedAt(array[indices[depth]], indices, with, depth + 1);
    return PlistValue(std::move(array));
}

OEImageProperties withValue(const OEImageProperties& record, const RealPath& path, const PlistValue& with)
{
    PlistDictionary coded = record.toPlist().toDictionary();
    coded.insert(path.key, replacedAt(coded.value(path.key), path.indices, with));
    QString error;
    const auto decoded = OEImageProperties::fromPlist(PlistValue(coded), &error);
    EXPECT_TRUE(decoded) << qPrintable(error);
    return decoded ? *decoded : record;
}

TEST_F(RenderMendTest, NoNumberOfTheRecordBlacksOutThePicture)
{
    auto image = install(detailedPhoto(48, 36));
    const OEImageProperties defaults;
    OEImageProperties everyStage;
    everyStage.blur = 0.6f, everyStage.temperature = 0.2f, everyStage.tint = 0.1f, everyStage.vibrance = 0.3f;
    everyStage.highlights = 0.8f, everyStage.shadows = 0.2f, everyStage.filmGrain = 0.2f, everyStage.clarity = 0.5f;
    everyStage.vignette = 0.3f, everyStage.exposure = 0.2f, everyStage.gamma = 0.9f, everyStage.saturation = 1.2f;
    everyStage.topGradient = 0.3f, everyStage.tonecurve_inputPoint1 = 0.3f, everyStage.intensity = 0.8f;

    QList<RealPath> paths;
    const PlistDictionary coded = defaults.toPlist().toDictionary();
    for (const auto& [key, value] : coded)
        collectReals(value, key, {}, paths);
    ASSERT_GT(paths.size(), 100); // every float field, points and vectors by component

    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (const OEImageProperties* base : std::initializer_list<const OEImageProperties*>{&defaults, &everyStage}) {
        for (const RealPath& path : paths) {
            // The render with this field at its default.
            *image->ip = withValue(*base, path, valueAt(coded.value(path.key), path.indices));
            const QImage expected = render();
            ASSERT_FALSE(expected.isNull()) << qPrintable(path.name());
            for (float value : bad) {
                SCOPED_TRACE(qPrintable(QStringLiteral("%1 = %2 over %3")
                                            .arg(path.name())
                                            .arg(double(value))
                                            .arg(base == &defaults ? "defaults" : "every stage")));
                *image->ip = withValue(*base, path, PlistValue(double(value)));
                const QImage picture = render();
                ASSERT_FALSE(picture.isNull());
                EXPECT_GT(meanLevel(picture, 0, picture.height()), 0.5 * meanLevel(expected, 0, expected.height()));
                EXPECT_LE(maxDifference(picture, expected), 3);
            }
        }
    }
}

// ---------------------------------------------------------------- presets

TEST_F(RenderMendTest, IntensityIsTheStrengthOfTheColourGrade)
{
    // A strong grade; intensity mixes it with the picture the table left.
    RenderSnapshot s = snapshotOf(detailedPhoto(24, 16));
    s.context = std::make_shared<RenderContext>();
    s.ip.gamma = 0.5f, s.ip.saturation = 0.2f, s.ip.exposure = -0.5f;
    auto at = [&](float intensity) {
        RenderSnapshot t = s;
        t.ip.intensity = intensity;
        return *core->render(t);
    };
    const QImage none = at(0.f), half = at(0.5f), full = at(1.f);
    EXPECT_LE(maxDifference(none, detailedPhoto(24, 16)), 1) << "intensity 0: the picture as the table left it";
    EXPECT_GT(maxDifference(full, none), 40) << "intensity 1: the full grade";
    for (int y = 0; y < half.height(); ++y)
        for (int x = 0; x < half.width(); ++x)
            for (int shift : {0, 8, 16}) {
                auto channel = [shift](QRgb p) { return int((p >> shift) & 0xff); };
                const int a = channel(none.pixel(x, y)), b = channel(full.pixel(x, y)), m = channel(half.pixel(x, y));
                EXPECT_TRUE(m >= std::min(a, b) - 1 && m <= std::max(a, b) + 1) << x << "," << y;
            }
    EXPECT_GT(maxDifference(half, none), 10);
    EXPECT_GT(maxDifference(half, full), 10);
}

TEST_F(RenderMendTest, TheTopGradientPassDarkensTheTopAfterEveryPreset)
{
    auto image = install(detailedPhoto(40, 64));
    for (const auto& preset : OELoadManager::shared().presetTypes) {
        SCOPED_TRACE(preset->presetID);
        *image->ip = OEImageProperties();
        core->applyPreset(preset->presetID);
        const QImage normal = render(false), gradient = render(true);
        ASSERT_FALSE(normal.isNull());
        ASSERT_FALSE(gradient.isNull());
        // The top eighth visibly darker, the lower half untouched.
        EXPECT_LT(meanLevel(gradient, 0, 8), 0.85 * meanLevel(normal, 0, 8));
        EXPECT_LE(maxDifference(gradient.copy(0, 32, 40, 32), normal.copy(0, 32, 40, 32)), 1);
    }
}

// ---------------------------------------------------------------- blur types

TEST_F(RenderMendTest, EveryBlurTypeBlursThePicture)
{
    auto image = install(detailedPhoto(64, 48));
    const QImage sharp = render();
    const QList<BlurType>& types = KestruneData::shared().blurTypes;
    for (qint64 n = 0; n < types.size(); ++n) {
        SCOPED_TRACE(qPrintable(types[n].blurName));
        *image->ip = OEImageProperties();
        applyBlurType(*core, types, n);
        image->ip->blur = 0.8f;
        const QImage blurred = render();
        ASSERT_FALSE(blurred.isNull());
        EXPECT_GT(meanDifference(blurred, sharp), 5.0);
    }
    // Without a mask for the blur type the blank mask stands in: no blur.
    *image->ip = OEImageProperties();
    image->ip->blurTypeID = types.size() + 10;
    image->ip->blur = 0.8f;
    EXPECT_LE(maxDifference(render(), sharp), 2);
}

// ---------------------------------------------------------------- threads

// Runs `work` on a new thread while this (main) thread waits for it without
// serving its event loop, as a main thread that joins a worker does. False
// when the worker had not finished after a generous while (it waited for the
// main thread); the worker is then let go so the test can end.
template<class T>
bool runWhileMainThreadWaits(const std::function<T()>& work, T& result)
{
    std::promise<T> promise;
    std::future<T> future = promise.get_future();
    std::thread worker([&] { promise.set_value(work()); });
    const bool finished = future.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents();
    worker.join();
    result = future.get();
    return finished;
}

TEST_F(RenderMendTest, OffTheMainThreadRendersTakeASnapshotAndNeverWaitForTheMainThread)
{
    auto image = install(detailedPhoto(32, 24));
    image->ip->vibrance = 0.5f;
    const QImage expected = render();

    // renderImage is the main thread's: elsewhere it yields nothing at once.
    std::optional<QImage> direct = QImage();
    ASSERT_TRUE(runWhileMainThreadWaits<std::optional<QImage>>([&] { return core->renderImage(false, false); },
                                                               direct));
    EXPECT_FALSE(direct);
    // So is the snapshot: one taken elsewhere holds no photograph.
    std::optional<QImage> fromWorkerSnapshot = QImage();
    ASSERT_TRUE(runWhileMainThreadWaits<std::optional<QImage>>(
        [&] { return core->render(core->snapshot(false, false)); }, fromWorkerSnapshot));
    EXPECT_FALSE(fromWorkerSnapshot);

    // A snapshot made here renders there, unaffected by later changes here.
    const RenderSnapshot s = core->snapshot(false, false);
    image->ip->vibrance = -1.f;
    std::optional<QImage> fromSnapshot;
    ASSERT_TRUE(runWhileMainThreadWaits<std::optional<QImage>>([&] { return core->render(s); }, fromSnapshot));
    ASSERT_TRUE(fromSnapshot);
    EXPECT_EQ(maxDifference(*fromSnapshot, expected), 0);
}

TEST_F(RenderMendTest, PresetThumbnailsRenderFromSnapshotsSideBySide)
{
    auto image = install(detailedPhoto(120, 80));
    image->ip->exposure = 0.3f;
    core->selectPreset(2);
    const OEImageProperties ipBefore = *image->ip;
    QList<qint64> numbers;
    QList<QImage> oneByOne;
    for (const auto& p : OELoadManager::shared().presetTypes) {
        numbers << p->presetID;
        oneByOne << core->presetThumbnail(p->presetID);
    }
    numbers << 9999; // not in the catalogue: the placeholder

    const QList<QImage> batch = core->presetThumbnails(numbers);
    ASSERT_EQ(batch.size(), numbers.size());
    for (qsizetype i = 0; i < oneByOne.size(); ++i)
        EXPECT_EQ(maxDifference(batch[i], oneByOne[i]), 0) << numbers[i];
    EXPECT_EQ(batch.last(), services().resources().image("filterIcon.jpg"));
    EXPECT_EQ(core->thumbnail_preset->presetID, OELoadManager::shared().presetTypes.last()->presetID);

    // Snapshots made here render on a worker while this thread waits.
    std::vector<ThumbnailSnapshot> snapshots;
    for (qint64 n : numbers.mid(0, oneByOne.size()))
        snapshots.push_back(*core->thumbnailSnapshot(n));
    std::vector<std::optional<QImage>> pictures;
    ASSERT_TRUE(runWhileMainThreadWaits<std::vector<std::optional<QImage>>>(
        [&] { return core->renderThumbnails(snapshots); }, pictures));
    ASSERT_EQ(pictures.size(), size_t(oneByOne.size()));
    for (size_t i = 0; i < pictures.size(); ++i) {
        ASSERT_TRUE(pictures[i]);
        EXPECT_EQ(maxDifference(*pictures[i], oneByOne[qsizetype(i)]), 0) << numbers[qsizetype(i)];
    }
    EXPECT_EQ(*image->ip, ipBefore);
    EXPECT_EQ(core->preset->presetID, 2);
}

} // namespace

TEST(FiniteRenderProperties, ExactlyTheFieldsTheChainReadsTakeTheirDefaults)
{
    // The fields the chain hands to its kernels, every component of a point,
    // vector or rectangle included.
    const QStringList repaired = {
        "intensity",
        "brightness",
        "contrast",
        "gamma",
        "saturation",
        "vibrance",
        "highlights",
        "shadows",
        "exposure",
        "rgbSplit",
        "hueShift",
        "vignette",
        "topGradient",
        "negative",
        "temperature",
        "tint",
        "clarity",
        "facebalance_inputOrigI",
        "facebalance_inputOrigQ",
        "facebalance_inputStrength",
        "facebalance_inputWarmth",
        "tonecurve_inputPoint0",
        "tonecurve_inputPoint1",
        "tonecurve_inputPoint2",
        "tonecurve_inputPoint3",
        "tonecurve_inputPoint4",
        "backgroundIntensity",
        "filterIntensity",
        "filmGrain",
        "blur",
        "blurHighlights",
        "edgeGlare",
        "blurMaskAngle",
        "blurMaskScale",
        "blurMaskOffset",
        "distortion",
        "rimBoost",
        "lensTilt",
        "colorShift",
        "scanLines",
        "focusPoint",
        "focusDepth",
        "depthMin",
        "depthMax",
        "faceRect",
        "leftEyePosition",
        "rightEyePosition",
        "blurAspect",
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Every real of the stored form NaN.
    const PlistDictionary defaults = OEImageProperties().toPlist().toDictionary();
    PlistDictionary broken = defaults;
    std::function<PlistValue(const PlistValue&)> spoil = [&](const PlistValue& value) {
        if (value.isReal())
            return PlistValue(nan);
        if (!value.isArray())
            return value;
        PlistArray items;
        for (const PlistValue& item : value.toArray())
            items.append(spoil(item));
        return PlistValue(items);
    };
    for (const auto& [key, value] : defaults)
        broken.insert(key, spoil(value));
    const std::optional<OEImageProperties> ip = OEImageProperties::fromPlist(PlistValue(broken));
    ASSERT_TRUE(ip);

    const PlistDictionary mended = finiteRenderProperties(*ip).toPlist().toDictionary();
    for (const auto& [key, value] : mended) {
        SCOPED_TRACE(key.toStdString());
        if (repaired.contains(key))
            EXPECT_TRUE(value == defaults.value(key));
        else
            EXPECT_TRUE(value == broken.value(key));
    }
}
