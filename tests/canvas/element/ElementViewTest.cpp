// An element view on its own: construction and where its handles sit, which
// handles show for which flags, counter-scaling, resizing with the minimum
// size, the reflection and shadow layout, the blend mode and the layer rows.
#include "ElementViewTestSupport.h"

#include "canvas/element/ElementHandleView.h"
#include "canvas/operations/ElementLayer.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <memory>

using namespace element_test;

namespace {

// The loop over hidden handles in editingHandlersFollowTheFlags walks this list, so a handler left
// out here goes unchecked there.
const ElementHandler kAllHandlers[] = {ElementHandler::close, ElementHandler::rotate, ElementHandler::flip,
                                       ElementHandler::center, ElementHandler::shadow};

// The result is in the element's own coordinates, because each handle is a direct sub-view of the
// element. The pointer is used without a null check, so the handler asked for must have a view.
QPointF handleCentre(const ElementView& view, ElementHandler handler)
{
    return view.handleView(handler)->center();
}

} // namespace

TEST_F(ElementTest, constructionSizesTheViewAroundThePicture)
{
    std::unique_ptr<ElementView> view(makeElement(shadowType, 100, 50));
    // The picture gets a margin of half a 22-point handle on each side: 100 + 2 * 11 = 122 and 50
    // + 2 * 11 = 72. A handle centred on a picture corner therefore reaches exactly to the edge of
    // the view.
    EXPECT_EQ(view->frame(), QRectF(0, 0, 122, 72));
    EXPECT_EQ(view->contentView->frame(), QRectF(11, 11, 100, 50));
    EXPECT_EQ(view->tag(), 999);
    EXPECT_EQ(view->elementID, shadowType);
    EXPECT_EQ(view->originalImage.size(), QSize(100, 50));
    EXPECT_FALSE(view->contentView->isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(view->initialWidth, 122);
    EXPECT_EQ(view->initialBounds, QRectF(0, 0, 122, 72));
    EXPECT_FALSE(view->showEditingHandlers());
    EXPECT_DOUBLE_EQ(view->minimumSize(), 33);
    EXPECT_EQ(view->outlineBorderColor(), QColor(Qt::cyan));
    EXPECT_EQ(view->contentView->borderWidth(), 0);
    // QUuid::fromString gives a null id for text it cannot parse, so this checks that the ID
    // string is a well-formed UUID and not merely non-empty.
    EXPECT_EQ(QUuid::fromString(view->ID).isNull(), false);

    // Centres are in the element's coordinates, where the picture runs from (11, 11) to (111, 61).
    struct Row {
        ElementHandler handler;
        QPointF centre;
        int tag;
    };
    // Four handles take the picture's corners: close top right, rotate bottom right, flip top
    // left, shadow bottom left. The center handle takes the middle of the bottom edge, x = 11 +
    // 100 / 2 = 61 and y = 61, not the middle of the picture, which is (61, 36).
    const Row rows[] = {
        {ElementHandler::close, {111, 11}, 1},  {ElementHandler::rotate, {111, 61}, 3},
        {ElementHandler::flip, {11, 11}, 0},    {ElementHandler::shadow, {11, 61}, 2},
        {ElementHandler::center, {61, 61}, 4},
    };
    for (const Row& row : rows) {
        ElementHandleView* handle = view->handleView(row.handler);
        // An ASSERT rather than an EXPECT, since the following lines dereference the handle.
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->center(), row.centre) << int(row.handler);
        EXPECT_EQ(handle->bounds().size(), QSizeF(22, 22));
        EXPECT_EQ(handle->tag(), row.tag);
        EXPECT_EQ(handle->superview(), view.get());
    }
    // Sub-views back to front: picture, the five handles, the mask drawing view.
    const QList<CanvasView*> order = view->subviews();
    // The size is asserted first because the checks below index up to 6, and QList must not be
    // indexed past its end.
    ASSERT_EQ(order.size(), 7);
    EXPECT_EQ(order[0], view->contentView);
    EXPECT_EQ(order[1], view->handleView(ElementHandler::close));
    EXPECT_EQ(order[5], view->handleView(ElementHandler::shadow));
    EXPECT_EQ(order[6], view->drawView);
}

// One catalogue lookup drives two settings. The fixture registers the third type under the
// category "vANTONS", so its row also shows that the category is matched without regard to case. A
// type that is not in the catalogue gets no shadow and the ordinary bottom alignment.
TEST_F(ElementTest, catalogueTypeDecidesShadowAndReflectionAlignment)
{
    struct Row {
        const char* name;
        qint64 type;
        bool enableShadow;
        bool bottomAligned;
    };
    const Row rows[] = {
        {"type with a shadow", shadowType, true, true},
        {"type without a shadow", plainType, false, true},
        {"Vantons in another case", vantonsType, true, false},
        {"no catalogue type", unknownType, false, true},
    };
    for (const Row& row : rows) {
        // Each row needs a new view, because both settings are checked as construction leaves
        // them.
        std::unique_ptr<ElementView> view(makeElement(row.type));
        EXPECT_EQ(view->enableShadow(), row.enableShadow) << row.name;
        EXPECT_EQ(view->reflectionBottomAligned, row.bottomAligned) << row.name;
        // The assignment skipped the change handling: the handle is not hidden yet.
        EXPECT_FALSE(view->handleView(ElementHandler::shadow)->isHidden()) << row.name;
    }
}

// The two rows cover both alignments with the same picture, so the differences in the expected
// centres come from the category alone.
TEST_F(ElementTest, reflectionAndShadowHangBelowThePicture)
{
    struct Row {
        const char* name;
        qint64 type;
        // Both centres are in the element's coordinates, with the picture's top at 11 and its
        // bottom at 61. Bottom aligned, the reflection's centre is 11 + 50 - 1 + 50 = 110: one
        // point of overlap with the picture, then half the reflection's height of 100. For Vantons
        // it is 11 + 73.5 = 84.5, and the shadow's centre moves from 61 up to 11 + 49 = 60.
        QPointF reflectionCentre;
        QPointF shadowCentre;
    };
    // A 100 by 50 picture: the reflection is 100 by 100, the shadow twice the picture.
    const Row rows[] = {
        {"bottom aligned", shadowType, {11 + 50, 11 + 50 - 1 + 50}, {61, 11 + 50}},
        {"Vantons", vantonsType, {61, 11 + 50 * 1.47}, {61, 11 + 50 * 0.98}},
    };
    for (const Row& row : rows) {
        std::unique_ptr<ElementView> view(makeElement(row.type));
        // The reflection is switched on before the shadow, and the sub-view indices checked below
        // depend on that order.
        view->setReflection(true);
        view->setShadow(true);
        ASSERT_NE(view->reflectionView, nullptr);
        ASSERT_NE(view->shadowView, nullptr);
        EXPECT_TRUE(view->hasReflection);
        EXPECT_TRUE(view->hasShadow);
        // Products such as 50 * 1.47 have no exact binary value, so the centres are compared with
        // a small tolerance.
        EXPECT_NEAR(view->reflectionView->center().x(), row.reflectionCentre.x(), 1e-9) << row.name;
        EXPECT_NEAR(view->reflectionView->center().y(), row.reflectionCentre.y(), 1e-9) << row.name;
        EXPECT_EQ(view->shadowView->bounds().size(), QSizeF(200, 100)) << row.name;
        EXPECT_NEAR(view->shadowView->center().x(), row.shadowCentre.x(), 1e-9) << row.name;
        EXPECT_NEAR(view->shadowView->center().y(), row.shadowCentre.y(), 1e-9) << row.name;
        // The later one lies behind: shadow, reflection, picture.
        EXPECT_EQ(view->subviews().at(0), view->shadowView);
        EXPECT_EQ(view->subviews().at(1), view->reflectionView);
        // The negative vertical scale turns the picture upside down, while the positive horizontal
        // one keeps left and right as they are.
        EXPECT_EQ(view->reflectionView->transform(), QTransform::fromScale(1, -1));
    }
}

TEST_F(ElementTest, lensFlareViewHasNoPictureAndNoMinimum)
{
    // The constructor with a single number takes a preset, not an element type: 321 ends up in
    // presetID.
    ElementView flare(321);
    EXPECT_EQ(flare.frame(), QRectF(0, 0, 122, 122));
    EXPECT_EQ(flare.ep->groupID, 2);
    EXPECT_EQ(flare.ep->presetID, 321);
    EXPECT_EQ(flare.contentView, nullptr);
    EXPECT_EQ(flare.tag(), 999);
    EXPECT_DOUBLE_EQ(flare.minimumSize(), 0);
    // A picture element starts with its handles off, but a flare starts with them on.
    EXPECT_TRUE(flare.showEditingHandlers());
    EXPECT_TRUE(flare.enableShadow());
    // The call with 0 opens a resize and fixes the bounds that later factors multiply. The tests
    // here make it before each scaling call.
    flare.setScale(0, 1);
    // With no minimum the flare shrinks all the way: 122 * 0.01 = 1.22. The 33-point floor of a
    // picture element would have stopped it far earlier.
    flare.setScale(1, 0.01f);
    EXPECT_NEAR(flare.bounds().width(), 1.22, 1e-6);
}

TEST_F(ElementTest, editingHandlersFollowTheFlags)
{
    std::unique_ptr<ElementView> view(makeElement(shadowType));
    // enableFlip and enableCenter are plain fields, so they are set before the handles are
    // switched on, which is when they are read.
    view->enableFlip = false;
    view->enableCenter = true;
    view->setShowEditingHandlers(true);
    EXPECT_FALSE(view->handleView(ElementHandler::close)->isHidden());
    EXPECT_FALSE(view->handleView(ElementHandler::rotate)->isHidden());
    EXPECT_TRUE(view->handleView(ElementHandler::flip)->isHidden());
    EXPECT_FALSE(view->handleView(ElementHandler::flip)->isUserInteractionEnabled());
    EXPECT_FALSE(view->handleView(ElementHandler::center)->isHidden());
    // The center handle is shown but takes no touches, unlike close and rotate, so visibility and
    // interaction have to be checked separately.
    EXPECT_FALSE(view->handleView(ElementHandler::center)->isUserInteractionEnabled());
    EXPECT_FALSE(view->handleView(ElementHandler::shadow)->isHidden());
    EXPECT_EQ(view->contentView->borderWidth(), 1);
    // The outline is the border of the picture view, not of the element, and it takes its colour
    // from outlineBorderColor, which starts as cyan.
    EXPECT_EQ(view->contentView->borderColor(), QColor(Qt::cyan));

    // Close, rotate and shadow follow at once; flip waits for the next update.
    view->setEnableClose(false);
    EXPECT_TRUE(view->handleView(ElementHandler::close)->isHidden());
    EXPECT_FALSE(view->handleView(ElementHandler::close)->isUserInteractionEnabled());
    // A bare field assignment runs no code, so the flip handle stays hidden until
    // updateEditingHandlers reads the flag again.
    view->enableFlip = true;
    EXPECT_TRUE(view->handleView(ElementHandler::flip)->isHidden());
    view->updateEditingHandlers();
    EXPECT_FALSE(view->handleView(ElementHandler::flip)->isHidden());

    view->setShowEditingHandlers(false);
    for (ElementHandler handler : kAllHandlers) {
        EXPECT_TRUE(view->handleView(handler)->isHidden()) << int(handler);
        EXPECT_FALSE(view->handleView(handler)->isUserInteractionEnabled()) << int(handler);
    }
    EXPECT_EQ(view->contentView->borderWidth(), 0);
    // While hidden, an enable flag does not bring its handle back.
    view->setEnableRotate(true);
    EXPECT_TRUE(view->handleView(ElementHandler::rotate)->isHidden());

    // Corners off: handles hidden, the outline fades but stays.
    view->setShowEditingHandlers(true);
    // Switching the corners off is not the same as switching the handles off: the latter takes the
    // border width to 0, whereas here the width stays 1 and only the colour's alpha drops.
    view->setShowEditingCorners(false);
    EXPECT_TRUE(view->handleView(ElementHandler::rotate)->isHidden());
    EXPECT_EQ(view->contentView->borderWidth(), 1);
    // QColor stores its channels in limited precision, so 0.3 comes back only approximately.
    EXPECT_NEAR(view->contentView->borderColor().alphaF(), 0.3, 0.01);
}

TEST_F(ElementTest, handlesCounterScaleWithTheCanvasZoom)
{
    std::unique_ptr<ElementView> view(makeElement(shadowType));
    // Each pair is a canvas zoom and the handle scale expected for it. A plain reciprocal would
    // give 0.25 at zoom 4 and 4 at zoom 0.25; the expected 0.8 and 2.0 keep the handles within a
    // usable size range.
    const std::pair<double, double> rows[] = {{4, 0.8}, {0.25, 2.0}, {1, 1}};
    for (const auto& [zoom, scale] : rows) {
        // The same view takes all the rows in turn, so the last row, back to exactly 1, also shows
        // that the scale is set afresh from the zoom and not multiplied onto the previous one.
        view->scaleHandles(zoom);
        EXPECT_DOUBLE_EQ(view->viewScale, scale);
        for (ElementHandler handler : {ElementHandler::close, ElementHandler::rotate, ElementHandler::flip,
                                       ElementHandler::shadow})
            EXPECT_EQ(view->handleView(handler)->transform(), QTransform::fromScale(scale, scale)) << zoom;
        // The center handle is left out of the counter-scaling and keeps the identity transform at
        // every zoom tested.
        EXPECT_EQ(view->handleView(ElementHandler::center)->transform(), QTransform()) << zoom;
    }
}

TEST_F(ElementTest, setScaleResizesFromTheStartBoundsAndKeepsTheMinimum)
{
    struct Row {
        const char* name;
        QSize picture;
        float scale;
        QSizeF bounds;
    };
    // The factor applies to the whole bounds, margin included. A 278 by 178 picture has bounds of
    // 300 by 200, and half of that is 150 by 100. When the shorter side would fall below 33, the
    // factor is replaced so that this side is exactly 33 and the proportions survive: 72 points
    // high becomes 33, and 122 wide becomes 122 * 33 / 72, about 55.9.
    const Row rows[] = {
        {"double", {100, 50}, 2.0f, {244, 144}},
        {"half", {278, 178}, 0.5f, {150, 100}},
        // 200 by 100 bounds: 0.01 becomes 33 / 100.
        {"below the minimum", {178, 78}, 0.01f, {66, 33}},
        {"negative scale takes the minimum", {100, 50}, -1.0f, {122 * 33.0 / 72, 33}},
    };
    for (const Row& row : rows) {
        std::unique_ptr<ElementView> view(makeElement(shadowType, row.picture.width(), row.picture.height()));
        view->setScale(0, 1);
        view->setScale(1, row.scale);
        // The factor is a float, so the resulting size carries its rounding error; hence the wider
        // tolerance than in the check of absoluteScale.
        EXPECT_NEAR(view->bounds().width(), row.bounds.width(), 1e-3) << row.name;
        EXPECT_NEAR(view->bounds().height(), row.bounds.height(), 1e-3) << row.name;
        // absoluteScale is measured against the width at construction, not against the bounds at
        // the start of the latest resize.
        EXPECT_NEAR(view->absoluteScale, view->bounds().width() / view->initialWidth, 1e-9) << row.name;
    }
}

TEST_F(ElementTest, handlesStayOnTheCornersAsTheElementGrows)
{
    std::unique_ptr<ElementView> view(makeElement(shadowType, 100, 50));
    view->setShowEditingHandlers(true);
    // The factors build on each other, since every pass opens a new resize from the bounds the
    // last one left: the width goes 122, 183, 549, 384.3. The height goes 72, 108, 324, 226.8, so
    // the minimum size does not interfere.
    for (float scale : {1.5f, 3.0f, 0.7f}) {
        view->setScale(0, 1);
        view->setScale(3, scale);
        // The corners are read back from the picture's frame after the resize, so the test ties
        // the handles to the picture and not to precomputed sizes.
        const QRectF f = view->contentView->frame();
        EXPECT_EQ(handleCentre(*view, ElementHandler::close), QPointF(f.right(), f.top())) << scale;
        EXPECT_EQ(handleCentre(*view, ElementHandler::rotate), QPointF(f.right(), f.bottom())) << scale;
        EXPECT_EQ(handleCentre(*view, ElementHandler::flip), f.topLeft()) << scale;
        EXPECT_EQ(handleCentre(*view, ElementHandler::shadow), QPointF(f.left(), f.bottom())) << scale;
        // The picture keeps its 11-point margin.
        EXPECT_NEAR(f.left(), 11, 1e-9);
        EXPECT_NEAR(view->bounds().right() - f.right(), 11, 1e-9);
    }
}

TEST_F(ElementTest, minimumSizeNeverFallsBelowTheDefault)
{
    std::unique_ptr<ElementView> view(makeElement(shadowType));
    // A request below the default is raised to 33, while the 50 requested next is accepted as it
    // is.
    view->setMinimumSize(10);
    EXPECT_DOUBLE_EQ(view->minimumSize(), 33);
    view->setMinimumSize(50);
    EXPECT_DOUBLE_EQ(view->minimumSize(), 50);
    // A larger handle raises the floor: 40-point handles give a 20-point inset, 70 minimum.
    view->setHandlerSize(40);
    EXPECT_EQ(view->defaultInset, 20);
    EXPECT_DOUBLE_EQ(view->minimumSize(), 70);
    // The picture keeps its 100 by 50 size and only the margin grows, so the bounds become 100 + 2
    // * 20 by 50 + 2 * 20.
    EXPECT_EQ(view->bounds().size(), QSizeF(140, 90));
    // The picture now starts at (20, 20), which puts its bottom right corner at (20 + 100, 20 +
    // 50).
    EXPECT_EQ(view->handleView(ElementHandler::rotate)->center(), QPointF(120, 70));
}

TEST_F(ElementTest, lockedOrUneditableElementsIgnoreResizeMoveAndClose)
{
    // Each pass sets one flag and leaves the other alone, so either one has to block every action
    // by itself.
    for (bool locked : {true, false}) {
        std::unique_ptr<ElementView> view(makeElement(shadowType));
        view->initElementState();
        if (locked)
            view->isLocked = true;
        else
            view->isEditable = false;
        view->setScale(0, 1);
        view->setScale(3, 2);
        view->centerElement(QPointF(500, 500));
        view->removeElement();
        EXPECT_EQ(view->bounds().size(), QSizeF(122, 72));
        // (61, 36) is the middle of the untouched 122 by 72 frame at the origin; a move that got
        // through would have left (500, 500).
        EXPECT_EQ(view->center(), QPointF(61, 36));
        EXPECT_FALSE(view->isHidden());
        EXPECT_FALSE(view->isDeleted);
        // A refused action must not leave an undo step behind. The fixture starts with a new store
        // and both passes share it, so a step recorded in the first pass would also fail the
        // second.
        EXPECT_TRUE(store().undoStack.isEmpty());
    }
}

TEST_F(ElementTest, blendModeNumbersSelectFiltersAndAreKept)
{
    // All rows run on one view, so a number without a filter of its own must actively put the
    // normal mode back, as 2 does after 1 selected the screen filter. The low 32 bits of (1LL <<
    // 32) + 1 equal 1, so that row would wrongly select the screen filter if the number were
    // narrowed to 32 bits.
    std::unique_ptr<ElementView> view(makeElement(shadowType));
    const std::pair<qint64, const char*> rows[] = {
        {0, "normalBlendMode"},    {1, "screenBlendMode"},       {2, "normalBlendMode"},
        {3, "multiplyBlendMode"},  {4, "colorBurnBlendMode"},    {5, "normalBlendMode"},
        {6, "colorDodgeBlendMode"}, {7, "overlayBlendMode"},     {8, "normalBlendMode"},
        {9, "normalBlendMode"},    {10, "differenceBlendMode"},  {11, "normalBlendMode"},
        {-1, "normalBlendMode"},   {(1LL << 32) + 1, "normalBlendMode"},
    };
    for (const auto& [number, filter] : rows) {
        view->applyBlendMode(number);
        // The number is stored as given even when it maps to the normal filter, so an unknown
        // value is not replaced by 0.
        EXPECT_EQ(view->ep->blendMode, number);
        EXPECT_EQ(view->compositingFilter(), QString::fromLatin1(filter)) << number;
    }
}

TEST_F(ElementTest, layerRowsListElementsFrontFirstWithoutClosedOnes)
{
    CanvasView canvas(QRectF(0, 0, 800, 600));
    EXPECT_TRUE(buildLayerRows(canvas).isEmpty());

    ElementView* back = makeElement(shadowType);
    ElementView* middle = makeElement(plainType);
    ElementView* front = makeElement(shadowType);
    ElementView* closed = makeElement(shadowType);
    // A plain canvas view among the elements, which must not get a row.
    auto* other = new CanvasView(QRectF(0, 0, 10, 10));
    // The order of adding is the order from back to front, and the rows must come out reversed.
    // The casts give the braced list a single element type.
    for (CanvasView* view : {static_cast<CanvasView*>(back), static_cast<CanvasView*>(middle),
                             static_cast<CanvasView*>(other), static_cast<CanvasView*>(front),
                             static_cast<CanvasView*>(closed)})
        canvas.addSubview(view);
    // Hiding alone keeps an element in the list, with visible false. The closed one below is
    // marked isDeleted as well, and it must disappear from the list.
    middle->setHidden(true);
    middle->isLocked = true;
    middle->zIndex = 7;
    middle->ep->skyLayer = true;
    front->applyBlendMode(3);
    closed->isDeleted = true;
    closed->setHidden(true);

    const QList<ElementLayer> rows = buildLayerRows(canvas);
    // Four elements and one plain view go in; the closed element and the plain view drop out,
    // which leaves three rows.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].ID, front->ID);
    EXPECT_EQ(rows[0].blendMode, 3);
    EXPECT_TRUE(rows[0].visible);
    EXPECT_EQ(rows[1].ID, middle->ID);
    EXPECT_FALSE(rows[1].visible);
    EXPECT_TRUE(rows[1].isLocked);
    EXPECT_EQ(rows[1].zIndex, 7);
    EXPECT_TRUE(rows[1].skyLayer);
    EXPECT_EQ(rows[2].ID, back->ID);
    // The icon has the size of the picture, not the 122 by 72 of the element with its margin.
    EXPECT_EQ(rows[2].icon.size(), QSize(100, 50));

    // Rows of one element taken at different times are equal.
    const ElementLayer before = ElementLayer::fromElement(*middle);
    middle->isLocked = false;
    middle->setHidden(false);
    // Equality follows the element and ignores its state, so comparing two rows cannot tell
    // whether the lock or the visibility has changed.
    EXPECT_EQ(ElementLayer::fromElement(*middle), before);
    EXPECT_FALSE(ElementLayer::fromElement(*front) == before);
}

// An element cut out of a transparent ground (a balloon) casts its own
// silhouette, not the rectangle of its picture.
TEST_F(ElementTest, ATransparentElementCastsItsSilhouette)
{
    // A small picture renders in one band; a catalogue-sized one in many.
    for (const int side : {120, 1000}) {
        SCOPED_TRACE(side);
        QImage disc(side, side, QImage::Format_ARGB32);
        // A QImage built from a size has uninitialised pixels, so the transparent ground has to be
        // filled in explicitly.
        disc.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is handed on, since a QImage
            // should not be used elsewhere while a painter is still active on it.
            QPainter painter(&disc);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor(220, 30, 30));
            painter.setPen(Qt::NoPen);
            // For a side of 120 the disc is 60 across with its box at (30, 10). It covers about a
            // fifth of the picture (pi / 16) and stays clear of all four corners.
            painter.drawEllipse(QRectF(side * 0.25, side / 12.0, side * 0.5, side * 0.5));
        }
        std::unique_ptr<ElementView> view(new ElementView(new CanvasImageView(disc), shadowType));
        view->contentCIImage();
        view->setShadow(true);
        // Full opacity makes the shadow strong enough for the alpha threshold of 60 used below. It
        // has to be set before the filters run.
        view->ep->shadowOpacity = 1.0f;
        // The filters run twice, so the checks below see the result of a repeated pass over the
        // same element.
        view->applyFilters();
        view->applyFilters();
        ASSERT_NE(view->shadowView, nullptr);
        const QImage shadow = view->shadowView->image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(shadow.isNull());
        int opaqueCorners = 0;
        // The samples lie two pixels in from each corner. One counts as shaded if its alpha or its
        // grey value exceeds 8 of 255, which leaves room for faint blur and rounding.
        for (const QPoint corner : {QPoint(2, 2), QPoint(shadow.width() - 3, 2), QPoint(2, shadow.height() - 3),
                                    QPoint(shadow.width() - 3, shadow.height() - 3)})
            opaqueCorners += qAlpha(shadow.pixel(corner)) > 8 || qGray(shadow.pixel(corner)) > 8;
        EXPECT_EQ(opaqueCorners, 0) << "the picture's transparent corners cast a shadow";
        int shaded = 0;
        for (int y = 0; y < shadow.height(); ++y)
            for (int x = 0; x < shadow.width(); ++x)
                shaded += qAlpha(shadow.pixel(x, y)) > 60;
        // The two bounds bracket the silhouette: more than a hundredth of the pixels must be
        // shaded, but fewer than half. For an image of 120 by 120 that means more than 144 and
        // fewer than 7200.
        EXPECT_GT(shaded, shadow.width() * shadow.height() / 100) << "the disc casts no shadow";
        EXPECT_LT(shaded, shadow.width() * shadow.height() / 2) << "the shadow is a rectangle";
    }
}
