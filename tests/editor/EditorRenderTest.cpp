// The editor's renders, driven through the real editor over the real render
// core on the virtual clock: the base picture arrives from a worker, the
// water layer follows the water line (0.11 yes, 0.1 no), elements take part
// in the water by their reflection mode, handles never show in it,
// restoreImageView leaves it alone, a stale or draft picture never covers a
// newer final one, and an output after a drag holds the final picture.
#include "editor/EditorPictures.h"
#include "app/coordinator/CoordinatorFixture.h"

#include "canvas/element/ElementHandleView.h"
#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/OELoadManager.h"
#include "model/OEElementProperties.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "render/KestruneCore.h"
#include "render/RenderContext.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/ReflectionFilter.h"

#include <QPainter>

namespace {

using editor_test::landscape;

QImage solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Pixels of `image` inside `area` close to `colour`.
int pixelsNear(const QImage& image, const QRect& area, QRgb colour)
{
    int count = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += near(image.pixel(x, y), colour, 12);
    return count;
}

class EditorRenderTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        OELoadManager::resetShared();
        KestruneCore::resetShared();
        KestruneCore::installAsRenderCore();
        CoordinatorFixture::SetUp();
        // What the first load makes (a render context for the core, the water filter).
        if (!KestruneCore::shared().context)
            KestruneCore::shared().context = std::make_shared<RenderContext>();
        if (!editor->reflectionFilter)
            editor->reflectionFilter = std::make_unique<ReflectionFilter>(KernelRegistry::shared());
        install(landscape(160, 120));
    }
    void TearDown() override
    {
        CoordinatorFixture::TearDown();
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
        OELoadManager::resetShared();
    }

    void install(const QImage& photo)
    {
        editor->setBaseImage(photo, false, false, false);
        clock().runAll();
    }

    OEImageProperties& ip() { return *KestruneCore::shared().image()->ip; }

    // The core's own render of the live state, made here on the main thread.
    QImage finalPicture() { return KestruneCore::shared().renderImage(false, false).value_or(QImage()); }

    // An element view of one colour on the canvas at `frame` (canvas points).
    ElementView* element(const QRectF& frame, QColor colour, qint64 reflectionMode)
    {
        auto* content = new CanvasImageView(solid(int(frame.width()), int(frame.height()), colour));
        auto* view = new ElementView(content, 1);
        editor->imageView->addSubview(view);
        view->setFrame(frame.adjusted(-view->defaultInset, -view->defaultInset, view->defaultInset,
                                      view->defaultInset));
        view->ep->reflectionMode = reflectionMode;
        view->elementState = ElementState{};
        view->setShowEditingHandlers(false);
        return view;
    }

    // The part of the water source showing `canvasRect` (canvas points).
    QRect inComposite(const QImage& composite, const QRectF& canvasRect)
    {
        const double scale = composite.width() / editor->imageView->bounds().width();
        return QRectF(canvasRect.topLeft() * scale, canvasRect.size() * scale).toAlignedRect().adjusted(2, 2, -2, -2);
    }
};

TEST_F(EditorRenderTest, TheWaterLayerFollowsTheWaterLine)
{
    struct Row {
        float horizon;
        bool water;
    };
    for (const Row row : {Row{0.1f, false}, Row{0.11f, true}, Row{0.f, false}, Row{0.5f, true}}) {
        ip().reflectionHorizon = row.horizon;
        editor->renderImage();
        EXPECT_FALSE(editor->imageView->image().isNull());
        clock().runAll();
        EXPECT_EQ(!editor->imageView3->isHidden(), row.water) << row.horizon;
        if (!row.water)
            continue;
        const QImage water = editor->imageView3->image();
        ASSERT_FALSE(water.isNull()) << row.horizon;
        EXPECT_EQ(water.width(), 1024);
        EXPECT_EQ(water.height(), 768);
        EXPECT_EQ(editor->imageView3->frame(), QRectF(QPointF(0, 0), editor->imageView->bounds().size()));
        EXPECT_DOUBLE_EQ(editor->imageView3->alpha(), 1.0);
        // Water below the line, clear above it.
        EXPECT_GT(qAlpha(water.pixel(512, 760)), 200) << row.horizon;
        EXPECT_EQ(qAlpha(water.pixel(512, 10)), 0) << row.horizon;
    }
}

TEST_F(EditorRenderTest, ElementsTakePartInTheWaterByTheirReflectionMode)
{
    // Canvas 533 x 400 points; water line at 0.25 of the height from the bottom: y = 300.
    ip().reflectionHorizon = 0.25f;
    ASSERT_DOUBLE_EQ(editor->imageView->bounds().height(), 400);
    struct Row {
        const char* name;
        qint64 mode;
        QRectF frame;
        QColor colour;
        bool inWater;
    };
    const Row rows[] = {
        {"mode 0 above the water", 0, {20, 40, 60, 60}, Qt::red, false},
        {"mode 1 crossing the line", 1, {120, 260, 60, 60}, Qt::yellow, true},
        {"mode 2 wholly above", 2, {220, 40, 60, 60}, Qt::magenta, true},
        {"mode 2 crossing by more than a tenth", 2, {320, 260, 60, 60}, Qt::cyan, false},
    };
    QList<ElementView*> views;
    for (const Row& row : rows)
        views << element(row.frame, row.colour, row.mode);
    // A hidden element that the rules include leaves no trace either.
    ElementView* hidden = element({420, 40, 60, 60}, Qt::white, 1);
    hidden->elementState->isVisible = false;
    hidden->setHidden(true);

    const QImage composite = editor->renderComposite();
    ASSERT_EQ(composite.size(), QSize(1024, 768));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Row& row = rows[i];
        const QRect area = inComposite(composite, row.frame);
        const int matching = pixelsNear(composite, area, row.colour.rgb());
        if (row.inWater)
            EXPECT_GT(matching, area.width() * area.height() * 9 / 10) << row.name;
        else
            EXPECT_EQ(matching, 0) << row.name;
        EXPECT_FALSE(views[i]->isHidden()) << row.name << " stays on the canvas";
    }
    EXPECT_EQ(pixelsNear(composite, inComposite(composite, {420, 40, 60, 60}), qRgb(255, 255, 255)), 0);
    EXPECT_TRUE(hidden->isHidden());

    // The full render runs the same pass: the water layer shows a reflection.
    editor->renderImage();
    clock().runAll();
    EXPECT_FALSE(editor->imageView3->isHidden());
    for (ElementView* view : views)
        EXPECT_FALSE(view->isHidden());
    EXPECT_TRUE(hidden->isHidden());
}

TEST_F(EditorRenderTest, HandlesNeverShowInTheWater)
{
    ip().reflectionHorizon = 0.5f;
    ElementView* selected = element({200, 60, 80, 60}, Qt::red, 1);
    const QImage without = editor->renderComposite();
    editor->_selectedElement = selected;
    selected->setShowEditingHandlers(true);
    const QImage with = editor->renderComposite();
    EXPECT_EQ(with, without) << "the selected element is captured without its handles and outline";
    EXPECT_TRUE(selected->showEditingHandlers()) << "and has them back afterwards";
    ElementHandleView* close = selected->handleView(ElementHandler::close);
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->isHidden());
}

TEST_F(EditorRenderTest, RestoreImageViewLeavesTheWater)
{
    ip().reflectionHorizon = 0.4f;
    editor->renderImage();
    clock().runAll();
    const QImage water = editor->imageView3->image();
    ASSERT_FALSE(water.isNull());
    const QImage before = editor->imageView->image();

    ip().exposure = 1.f;
    ip().reflectionHorizon = 0.f;
    editor->restoreImageView();
    clock().runAll();
    EXPECT_NE(editor->imageView->image(), before) << "the base picture is rendered again";
    EXPECT_EQ(editor->imageView->image(), finalPicture());
    EXPECT_EQ(editor->imageView3->image().cacheKey(), water.cacheKey());
    EXPECT_FALSE(editor->imageView3->isHidden());
}

TEST_F(EditorRenderTest, NoStaleOrDraftPictureCoversANewerFinal)
{
    install(landscape(2400, 1800)); // larger than a draft's photograph
    for (int step = 1; step <= 3; ++step) { // a drag: drafts of each new value
        ip().exposure = 0.1f * step;
        editor->renderDraft();
    }
    ip().exposure = 0.6f; // released
    editor->renderImage();
    clock().runAll();
    EXPECT_EQ(editor->imageView->image().size(), QSize(2400, 1800));
    EXPECT_EQ(editor->imageView->image(), finalPicture());

    // A draft that starts before a final and a final asked for while the
    // draft renders: the final, asked last, is what stays.
    ip().exposure = 0.2f;
    editor->renderDraft();
    ip().exposure = -0.3f;
    editor->renderImage();
    clock().runAll();
    EXPECT_EQ(editor->imageView->image().size(), QSize(2400, 1800));
    EXPECT_EQ(editor->imageView->image(), finalPicture());
}

TEST_F(EditorRenderTest, ANewPhotographIsNotCoveredByTheOldOnesRender)
{
    ip().exposure = 0.5f;
    editor->renderImage(); // still rendering when the photograph changes
    const QImage next = landscape(80, 60);
    editor->setBaseImage(next, false, false, false);
    clock().runAll();
    EXPECT_EQ(editor->imageView->image().size(), QSize(80, 60));
    EXPECT_EQ(editor->imageView->image().pixel(5, 5), next.pixel(5, 5));
}

TEST_F(EditorRenderTest, AnExportAfterADragHoldsTheFinalPicture)
{
    install(landscape(2400, 1800));
    ip().exposure = 0.4f;
    editor->renderDraft();
    ip().exposure = 0.8f;
    editor->renderDraft(); // the finger is still down
    editor->onEditCopy();
    EXPECT_TRUE(platform::ui::Pasteboard::general().data(QStringLiteral("public.png")).isEmpty())
        << "the copy waits for the final picture";
    clock().runAll();
    const QByteArray png = platform::ui::Pasteboard::general().data(QStringLiteral("public.png"));
    QImage copied;
    ASSERT_TRUE(copied.loadFromData(png, "PNG"));
    EXPECT_EQ(copied.size(), QSize(2400, 1800));
    const QImage expected = finalPicture();
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
}

TEST_F(EditorRenderTest, AnExportWaitsForTheWaterLayer)
{
    ip().reflectionHorizon = 0.5f;
    element({40, 40, 60, 60}, Qt::red, 1); // the canvas is flattened for the copy
    editor->renderImage();
    editor->onEditCopy();
    clock().runAll();
    const QByteArray png = platform::ui::Pasteboard::general().data(QStringLiteral("public.png"));
    QImage copied;
    ASSERT_TRUE(copied.loadFromData(png, "PNG"));
    ASSERT_NEAR(copied.width(), 160, 1);
    ASSERT_NEAR(copied.height(), 120, 1);
    // Below the water line the copy shows the water layer, not the bare photograph.
    const QImage bare = editor->imageView->image();
    int differing = 0;
    for (int x = 0; x < 156; x += 4)
        differing += !near(copied.pixel(x, 110), bare.pixel(x, 110), 6);
    EXPECT_GT(differing, 10);
}

} // namespace

namespace {

// A new base photo shows none of the previous photo's water: the layer is
// emptied when the photo changes, before any render of the new one.
TEST_F(EditorRenderTest, ANewBasePhotoDropsThePreviousPhotosWater)
{
    ip().reflectionHorizon = 0.5f;
    editor->renderImage();
    clock().runAll();
    ASSERT_FALSE(editor->imageView3->image().isNull());
    ASSERT_FALSE(editor->imageView3->isHidden());

    // The next photo starts with default properties: no water line.
    install(solid(200, 150, QColor(20, 160, 40)));
    EXPECT_TRUE(editor->imageView3->isHidden() || editor->imageView3->image().isNull())
        << "the old photo's water still lies over the new photo";
    const QImage shown = editor->imageView->snapshotImage(1.0, editor->imageView->bounds());
    const QRect lowerHalf(0, shown.height() / 2 + 4, shown.width(), shown.height() / 2 - 8);
    EXPECT_GT(pixelsNear(shown, lowerHalf, qRgb(20, 160, 40)), lowerHalf.width() * lowerHalf.height() * 9 / 10)
        << "the lower half of the new photo is covered";
}

} // namespace

namespace {

// The water shows an element where it stands once it has been moved,
// without waiting for another slider.
TEST_F(EditorRenderTest, TheWaterFollowsAMovedElement)
{
    ip().reflectionHorizon = 0.25f;
    ElementView* balloon = element({40, 40, 60, 60}, Qt::yellow, 2);
    editor->renderImage();
    clock().runAll();
    const qint64 first = editor->imageView3->image().cacheKey();
    ASSERT_FALSE(editor->imageView3->image().isNull());

    balloon->setFrame(balloon->frame().translated(200, 0));
    editor->elementDidEndMoving(balloon);
    clock().runAll();
    const qint64 moved = editor->imageView3->image().cacheKey();
    EXPECT_NE(moved, first) << "the water still shows the element where it was";
}

} // namespace
