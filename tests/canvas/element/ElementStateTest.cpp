// The element's states: the first state, capture (with and without a step),
// restore and the offset restore of a duplicate, field by field against the
// view; restores record nothing; and the guards for states read from files.
#include "ElementViewTestSupport.h"

#include "platform/resources/Resources.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace element_test;

namespace {

// Writes through a buffer into the returned array. The result of save is not checked: a null image
// leaves the array empty, so a caller that depends on the bytes has to test for that.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives a null image when the bytes cannot be decoded.
QImage decoded(const QByteArray& bytes) { return QImage::fromData(bytes, "PNG"); }

// PNG bytes that decode to the same straight-alpha pixels, however each was written.
bool samePixels(const QByteArray& a, const QByteArray& b)
{
    const QImage first = decoded(a), second = decoded(b);
    // The null check keeps two undecodable inputs from counting as equal. Both images are brought
    // to one format because QImage treats images of different formats as unequal, and a decoded
    // PNG's format depends on how it was written.
    return !first.isNull() && first.convertToFormat(QImage::Format_ARGB32) == second.convertToFormat(QImage::Format_ARGB32);
}

// Pairs a field name, used in the failure message, with the test its value must pass.
struct FieldRow {
    const char* field;
    std::function<bool(const ElementState&)> holds;
};

void expectFields(const ElementState& state, const QList<FieldRow>& rows, const char* what)
{
    // Uses an expectation rather than an assertion, so one wrong field does not hide the others.
    for (const FieldRow& row : rows)
        EXPECT_TRUE(row.holds(state)) << what << ": " << row.field;
}

// A view changed in every way a state records.
void changeEverything(ElementView& view)
{
    // The bounds are set after the centre and must not move it: the capture test still expects
    // (240, 180). The size 244 by 144 is twice the default 122 by 72, which gives the absolute
    // scale of 2 after a restore.
    view.setCenter(QPointF(240, 180));
    view.setBounds(QRectF(0, 0, 244, 144));
    view.setTransform(QTransform().rotateRadians(0.5));
    view.setAlpha(0.5);
    // The flag and the mirrored transforms are set directly instead of through the flip gesture,
    // which would record a step of its own.
    view.isFlipped = true;
    view.contentView->setTransform(QTransform::fromScale(-1, 1));
    view.hasMask = true;
    view.elementMaskView->setImage(picture(100, 50, Qt::red));
    view.ep->opacity = 0.25f;
    view.ep->shadowWarp = QPointF(0.7, 1.4);
    // The shadow and reflection views exist only after setShadow and setReflection, so callers
    // must switch both on first.
    view.shadowView->setTransform(QTransform::fromScale(-1, 1));
    view.reflectionView->setTransform(QTransform::fromScale(-1, -1));
    // Sets just the flag. Closing the element would also take its state out of the store.
    view.isDeleted = true;
    view.isLocked = true;
    // A state keeps the opposite sense: a hidden view is recorded as isVisible false.
    view.setHidden(true);
}

} // namespace

TEST_F(ElementTest, firstStateTakesTheViewAndEntersTheStoreWithoutAStep)
{
    std::unique_ptr<ElementView> view(makeElement(shadowType));
    view->setCenter(QPointF(300, 200));
    view->ep->opacity = 0.75f;
    const QByteArray blank = png(platform::Resources::shared().image(QStringLiteral("blankMask100x100")));
    // Stops the test if the resource could not be loaded, since the image row below would then
    // have nothing to be compared with.
    ASSERT_FALSE(blank.isEmpty());
    view->initElementState();
    // Must be an assertion, as the next line dereferences the optional.
    ASSERT_TRUE(view->elementState.has_value());
    const ElementState& s = *view->elementState;
    const ElementView& v = *view;
    // The rows give the defaults of a new element besides the centre and opacity set above. The
    // bounds of 122 by 72 are the default 100 by 50 picture with 22 added to each side length.
    expectFields(s,
                 {
                     {"id", [](const ElementState& s) { return !s.id.isNull(); }},
                     {"stateType", [](const ElementState& s) { return s.stateType == StateType::element; }},
                     {"ID", [&v](const ElementState& s) { return s.ID == v.ID; }},
                     {"elementID", [](const ElementState& s) { return s.elementID == shadowType; }},
                     {"ep", [](const ElementState& s) { return s.ep.opacity == 0.75f; }},
                     {"center", [](const ElementState& s) { return s.center == QPointF(300, 200); }},
                     {"bounds", [](const ElementState& s) { return s.bounds == QRectF(0, 0, 122, 72); }},
                     {"transform", [](const ElementState& s) { return s.transform.isIdentity(); }},
                     {"contentTransform", [](const ElementState& s) { return s.contentTransform.isIdentity(); }},
                     {"shadowTransform", [](const ElementState& s) { return s.shadowTransform.isIdentity(); }},
                     {"reflectionTransform", [](const ElementState& s) { return s.reflectionTransform.isIdentity(); }},
                     {"alpha", [](const ElementState& s) { return s.alpha == 1.f; }},
                     {"isFlipped", [](const ElementState& s) { return !s.isFlipped; }},
                     {"shadowWarp", [](const ElementState& s) { return s.shadowWarp == QPointF(0.5, 1.2); }},
                     {"hasMask", [](const ElementState& s) { return !s.hasMask; }},
                     // The mask view shows the blank mask: its PNG is stored.
                     {"elementMask", [](const ElementState& s) { return decoded(s.elementMask).size() == QSize(100, 100); }},
                     {"isDeleted", [](const ElementState& s) { return !s.isDeleted; }},
                     {"index", [](const ElementState& s) { return s.index == 0; }},
                     {"isVisible", [](const ElementState& s) { return s.isVisible; }},
                     {"isLocked", [](const ElementState& s) { return !s.isLocked; }},
                     {"image", [&blank](const ElementState& s) { return samePixels(s.image, blank); }},
                     {"ip", [](const ElementState& s) { return s.ip == OEImageProperties(); }},
                 },
                 "first state");
    // The state is stored under its own id, and putting it there is not an undo step.
    EXPECT_TRUE(store().state.contains(s.id));
    EXPECT_TRUE(store().undoStack.isEmpty());
    // The session holds the set too.
    EXPECT_TRUE(SessionManager::shared().elements.contains(s.id));
    // A sky's first state takes its mask as well.
    std::unique_ptr<ElementView> sky(makeElement(plainType));
    // The painted mask is 100 by 50 and the blank one 100 by 100, so the decoded size tells which
    // of them was stored.
    sky->ep->skyLayer = true;
    sky->elementMaskView->setImage(picture(100, 50, Qt::red));
    sky->initElementState();
    EXPECT_EQ(decoded(sky->elementState->elementMask).size(), QSize(100, 50));
}

TEST_F(ElementTest, captureCopiesTheViewIntoItsStateAndRecordsOneStep)
{
    std::unique_ptr<ElementView> view(makeElement(shadowType));
    view->setShadow(true);
    view->setReflection(true);
    view->initElementState();
    // A copy of the state before the changes, because the capture overwrites the view's own state.
    const ElementState first = *view->elementState;
    changeEverything(*view);
    // With false the capture both replaces the stored state and records a step; with true it
    // leaves the undo and redo stacks alone.
    view->captureElementState(false);

    ASSERT_EQ(store().undoStack.size(), 1);
    const ElementStore::Step& step = store().undoStack.last();
    EXPECT_EQ(step.stateChangeType, StateChangeType::elementData);
    // The old value comes from before changeEverything, so the step holds both sides of the
    // change.
    EXPECT_EQ(step.oldValue->center, first.center);
    const ElementState& s = *step.newValue;
    // The id, ID, index and image must survive from the first state, while the fields that
    // changeEverything touched must follow the view. The opacity and warp are found in ep.
    expectFields(s,
                 {
                     {"id", [&first](const ElementState& s) { return s.id == first.id; }},
                     {"stateType", [](const ElementState& s) { return s.stateType == StateType::element; }},
                     {"ID", [&first](const ElementState& s) { return s.ID == first.ID; }},
                     {"elementID", [](const ElementState& s) { return s.elementID == shadowType; }},
                     {"ep", [](const ElementState& s) { return s.ep.opacity == 0.25f && s.ep.shadowWarp == QPointF(0.7, 1.4); }},
                     {"center", [](const ElementState& s) { return s.center == QPointF(240, 180); }},
                     {"bounds", [](const ElementState& s) { return s.bounds == QRectF(0, 0, 244, 144); }},
                     {"transform", [](const ElementState& s) { return s.transform == QTransform().rotateRadians(0.5); }},
                     {"contentTransform", [](const ElementState& s) { return s.contentTransform == QTransform::fromScale(-1, 1); }},
                     {"shadowTransform", [](const ElementState& s) { return s.shadowTransform == QTransform::fromScale(-1, 1); }},
                     {"reflectionTransform", [](const ElementState& s) { return s.reflectionTransform == QTransform::fromScale(-1, -1); }},
                     {"alpha", [](const ElementState& s) { return s.alpha == 0.5f; }},
                     {"isFlipped", [](const ElementState& s) { return s.isFlipped; }},
                     // The warp of the state itself is only written by the first state.
                     {"shadowWarp", [](const ElementState& s) { return s.shadowWarp == QPointF(0.5, 1.2); }},
                     {"hasMask", [](const ElementState& s) { return s.hasMask; }},
                     {"elementMask", [](const ElementState& s) { return decoded(s.elementMask).pixelColor(3, 3) == QColor(Qt::red); }},
                     {"isDeleted", [](const ElementState& s) { return s.isDeleted; }},
                     {"index", [&first](const ElementState& s) { return s.index == first.index; }},
                     {"isVisible", [](const ElementState& s) { return !s.isVisible; }},
                     {"isLocked", [](const ElementState& s) { return s.isLocked; }},
                     {"image", [&first](const ElementState& s) { return s.image == first.image; }},
                     {"ip", [](const ElementState& s) { return s.ip == OEImageProperties(); }},
                 },
                 "capture");
    // Later edits never reach a recorded state.
    view->ep->opacity = 0.9f;
    // The view reaches its properties through a pointer, but a state holds them by value. The step
    // and the store must therefore both still have 0.25 after the view has gone to 0.9.
    EXPECT_EQ(store().undoStack.last().newValue->ep.opacity, 0.25f);
    EXPECT_EQ(store().state.value(first.id).ep.opacity, 0.25f);
}

TEST_F(ElementTest, captureVariants)
{
    // Without a state nothing reaches the store.
    std::unique_ptr<ElementView> view(makeElement(shadowType));
    // Neither call may create a state by itself; only initElementState does that here, so it has
    // to come before any capture that should count.
    view->captureElementState(false);
    view->updateElementState();
    EXPECT_TRUE(store().state.isEmpty());
    EXPECT_TRUE(store().undoStack.isEmpty());

    // No step: the stored state is replaced, the stacks stay as they were.
    view->initElementState();
    // An empty step serves as a marker: its presence after the next capture shows that the redo
    // stack was not cleared.
    store().redoStack.append(ElementStore::Step{});
    view->setCenter(QPointF(1, 2));
    view->captureElementState(true);
    EXPECT_TRUE(store().undoStack.isEmpty());
    EXPECT_EQ(store().redoStack.size(), 1);
    EXPECT_EQ(store().state.value(view->elementState->id).center, QPointF(1, 2));

    // A step empties the redo stack.
    view->captureElementState(false);
    // The new step makes anything that could be redone out of date, so the marker has to be gone.
    EXPECT_EQ(store().undoStack.size(), 1);
    EXPECT_TRUE(store().redoStack.isEmpty());

    // Update refreshes the state only.
    view->setCenter(QPointF(5, 6));
    // The view's state and the stored one part here: the view has (5, 6) while the store keeps (1,
    // 2) until the next capture.
    view->updateElementState();
    EXPECT_EQ(view->elementState->center, QPointF(5, 6));
    EXPECT_EQ(store().state.value(view->elementState->id).center, QPointF(1, 2));

    // A sky keeps the mask its state holds, even after painting.
    std::unique_ptr<ElementView> sky(makeElement(plainType));
    sky->ep->skyLayer = true;
    sky->initElementState();
    // Taken after the first state, the moment at which a sky does read its mask view.
    const QByteArray before = sky->elementState->elementMask;
    sky->elementMaskView->setImage(picture(100, 50, Qt::red));
    sky->captureElementState(false);
    // Compares the raw bytes, so the mask must be carried over untouched rather than encoded
    // again. An element that is not a sky takes the painted mask on capture.
    EXPECT_EQ(sky->elementState->elementMask, before);
}

TEST_F(ElementTest, restoreAppliesTheStateWithoutAStep)
{
    std::unique_ptr<ElementView> source(makeElement(shadowType));
    source->setShadow(true);
    source->setReflection(true);
    source->initElementState();
    changeEverything(*source);
    // Undoes one of the changes from changeEverything, so that the state describes an element that
    // is still present.
    source->isDeleted = false;
    // The source is in group 1 and the target in group 0, so the two can be told apart after the
    // restore.
    source->ep->groupID = 1;
    // Only the number is set and no blend is applied to the source, so the filter name checked
    // later has to come from the restore itself.
    source->ep->blendMode = 3;
    source->updateElementState();
    const ElementState state = *source->elementState;
    // Starts from an empty stack, so that any step found at the end would come from the restore.
    store().undoStack.clear();

    std::unique_ptr<ElementView> view(makeElement(shadowType));
    view->setShadow(true);
    view->setReflection(true);
    view->ep->groupID = 0;
    // The handles are switched on first; otherwise finding them hidden would prove nothing about
    // the lock.
    view->setShowEditingHandlers(true);
    view->restoreElementState(state);

    // The view had no state of its own and takes over the one it is given, id included.
    EXPECT_EQ(view->elementState->id, state.id);
    // The group is the exception among the restored properties: the view keeps its own while the
    // rest of ep, such as the opacity, is replaced.
    EXPECT_EQ(view->ep->groupID, 0);
    EXPECT_EQ(view->ep->opacity, 0.25f);
    EXPECT_EQ(view->center(), QPointF(240, 180));
    EXPECT_EQ(view->bounds(), QRectF(0, 0, 244, 144));
    EXPECT_EQ(view->transform(), QTransform().rotateRadians(0.5));
    EXPECT_EQ(view->contentView->transform(), QTransform::fromScale(-1, 1));
    EXPECT_EQ(view->shadowView->transform(), QTransform::fromScale(-1, 1));
    EXPECT_EQ(view->reflectionView->transform(), QTransform::fromScale(-1, -1));
    EXPECT_DOUBLE_EQ(view->alpha(), 0.5);
    EXPECT_TRUE(view->isFlipped);
    EXPECT_TRUE(view->hasMask);
    EXPECT_EQ(view->elementMaskView->image().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(view->compositingFilter(), QStringLiteral("multiplyBlendMode"));
    // Worked out again from the restored bounds: 244 / 122 = 2.
    EXPECT_DOUBLE_EQ(view->absoluteScale, 2.0);
    // Two opacities are kept apart: the element view has the state's alpha of 0.5, and the content
    // view has the opacity of 0.25 from ep.
    EXPECT_DOUBLE_EQ(view->contentView->alpha(), 0.25);
    // Locked: handles hidden and no touch; hidden because the state is not visible.
    EXPECT_TRUE(view->isLocked);
    EXPECT_FALSE(view->showEditingHandlers());
    EXPECT_TRUE(view->handleView(ElementHandler::rotate)->isHidden());
    EXPECT_FALSE(view->isUserInteractionEnabled());
    EXPECT_TRUE(view->isHidden());
    EXPECT_FALSE(view->isDeleted);
    EXPECT_TRUE(store().undoStack.isEmpty());
    EXPECT_TRUE(store().state.contains(source->elementState->id));

    // An unlocked, visible state gives touch back.
    ElementState open = state;
    open.isLocked = false;
    open.isVisible = true;
    // The second restore runs on a view that is locked and hidden, so it must actively undo both
    // and not merely leave them out.
    view->restoreElementState(open);
    EXPECT_TRUE(view->isUserInteractionEnabled());
    EXPECT_FALSE(view->isHidden());
    EXPECT_TRUE(store().undoStack.isEmpty());
}

TEST_F(ElementTest, animatedRestoreOffsetsTheDuplicate)
{
    std::unique_ptr<ElementView> source(makeElement(shadowType));
    source->initElementState();
    // These changes follow the first state, so they reach the state through updateElementState
    // below, without a step.
    source->setCenter(QPointF(100, 100));
    source->setBounds(QRectF(0, 0, 244, 144));
    source->setTransform(QTransform().rotateRadians(0.3));
    source->ep->groupID = 1;
    source->ep->opacity = 0.6f;
    source->setShadow(true);
    source->applyBlendMode(3);  // multiply
    // A shift that a newly made shadow does not have, so the copy can get it only from the source.
    source->shadowView->setTransform(QTransform::fromTranslate(14, -6));
    source->updateElementState();
    const ElementState state = *source->elementState;

    // Without a state of its own, nothing happens.
    std::unique_ptr<ElementView> copy(makeElement(shadowType));
    copy->restoreElementStateAnimated(state);
    // The centre is still the default one, half of 122 by 72.
    EXPECT_EQ(copy->center(), QPointF(61, 36));

    copy->setShadow(true);
    // The shadow comes first, so that the copy's own state is taken with a shadow view in place.
    copy->initElementState();
    const ElementState own = *copy->elementState;
    store().undoStack.clear();
    copy->restoreElementStateAnimated(state);
    // The copy lands 10 to the right of and 10 below the source at (100, 100), so it does not
    // cover it exactly.
    EXPECT_EQ(copy->center(), QPointF(110, 110));
    EXPECT_EQ(copy->bounds(), QRectF(0, 0, 244, 144));
    EXPECT_EQ(copy->transform(), QTransform().rotateRadians(0.3));
    // Unlike the plain restore, a duplicate joins the group of its source.
    EXPECT_EQ(copy->ep->groupID, 1);
    EXPECT_EQ(copy->ep->opacity, 0.6f);
    // It keeps its own id, however. With the source's id, the two elements would share one entry
    // in the store.
    EXPECT_EQ(copy->elementState->id, own.id);
    // It draws as its original: the blend mode and the moved shadow.
    EXPECT_EQ(copy->ep->blendMode, 3);
    EXPECT_EQ(copy->compositingFilter(), source->compositingFilter());
    EXPECT_NE(copy->compositingFilter(), QStringLiteral("normalBlendMode"));
    EXPECT_EQ(copy->shadowView->transform(), QTransform::fromTranslate(14, -6));
    // Confirms that the copy's shadow was different beforehand, so the match above is a result of
    // the restore.
    EXPECT_NE(own.shadowTransform, QTransform::fromTranslate(14, -6));
    EXPECT_TRUE(store().undoStack.isEmpty());
    // The duplicate's own capture reads the final geometry.
    copy->captureElementState(false);
    // The view must already hold its end values when the restore returns; a capture made straight
    // afterwards would otherwise record something in between.
    EXPECT_EQ(store().undoStack.last().newValue->bounds, QRectF(0, 0, 244, 144));
    EXPECT_EQ(store().undoStack.last().newValue->center, QPointF(110, 110));
}

TEST_F(ElementTest, newElementIndexIsOneMoreThanTheLargestHeld)
{
    std::unique_ptr<ElementView> a(makeElement(shadowType));
    std::unique_ptr<ElementView> b(makeElement(shadowType));
    std::unique_ptr<ElementView> c(makeElement(shadowType));
    a->initElementState();
    b->initElementState();
    c->initElementState();
    EXPECT_EQ(a->elementState->index, 0);
    EXPECT_EQ(b->elementState->index, 1);
    EXPECT_EQ(c->elementState->index, 2);
    // The store's count would give 2 again after a removal.
    b->closeElement();
    std::unique_ptr<ElementView> d(makeElement(shadowType));
    d->initElementState();
    // After the removal the indexes 0 and 2 remain. The largest plus one is 3, whereas the count
    // of 2 would repeat the index of c.
    EXPECT_EQ(d->elementState->index, 3);
    EXPECT_EQ(store().state.size(), 3);
}

// A bad value costs the whole field it belongs to: the valid y of 3 beside the bad x is not
// applied, nor is the valid height of 40 beside the negative width.
TEST_F(ElementTest, restoreAppliesOnlyFiniteGeometry)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        // Spoils one field of an otherwise good state, while kept tells whether the view still has
        // its earlier value for that field.
        std::function<void(ElementState&)> damage;
        std::function<bool(const ElementView&)> kept;
    };
    const QList<Row> rows = {
        {"centre not a number", [nan](ElementState& s) { s.center = QPointF(nan, 3); },
         [](const ElementView& v) { return v.center() == QPointF(61, 36); }},
        {"negative width", [](ElementState& s) { s.bounds = QRectF(0, 0, -5, 40); },
         [](const ElementView& v) { return v.bounds() == QRectF(0, 0, 122, 72); }},
        {"infinite height", [inf](ElementState& s) { s.bounds = QRectF(0, 0, 40, inf); },
         [](const ElementView& v) { return v.bounds() == QRectF(0, 0, 122, 72); }},
        {"transform not a number", [nan](ElementState& s) { s.transform = QTransform(nan, 0, 0, 1, 0, 0); },
         [](const ElementView& v) { return v.transform().isIdentity(); }},
        {"content transform infinite", [inf](ElementState& s) { s.contentTransform = QTransform::fromScale(inf, 1); },
         [](const ElementView& v) { return v.contentView->transform().isIdentity(); }},
        {"alpha not a number", [](ElementState& s) { s.alpha = std::numeric_limits<float>::quiet_NaN(); },
         [](const ElementView& v) { return v.alpha() == 1.0; }},
    };
    for (const Row& row : rows) {
        std::unique_ptr<ElementView> view(makeElement(shadowType));
        view->initElementState();
        ElementState state = *view->elementState;
        // The same centre that the view has by default, so in the rows that damage another field
        // the restore does not move the element.
        state.center = QPointF(61, 36);
        row.damage(state);
        view->restoreElementState(state);
        EXPECT_TRUE(row.kept(*view)) << row.name;
        // The scale is derived from the bounds, so a bad size that got through could spread into
        // it.
        EXPECT_TRUE(std::isfinite(view->absoluteScale)) << row.name;
    }
}

TEST_F(ElementTest, restoredMaskIsKeptWhenUndecodableAndScaledToThePicture)
{
    std::unique_ptr<ElementView> view(makeElement(shadowType, 100, 50));
    view->initElementState();
    const QImage painted = picture(100, 50, Qt::red);
    // Painting the mask view red makes a kept mask distinguishable from a replaced or cleared one.
    view->elementMaskView->setImage(painted);

    ElementState state = *view->elementState;
    // These bytes do not decode to a picture, so the red mask has to stay; an empty image must not
    // take its place.
    state.elementMask = QByteArray("not a picture at all");
    view->restoreElementState(state);
    EXPECT_EQ(view->elementMaskView->image().pixelColor(5, 5), QColor(Qt::red));

    // The stored mask is a fifth of the picture's size on each side, and it is enlarged from 20 by
    // 10 to 100 by 50 to match the picture.
    state.elementMask = png(picture(20, 10, Qt::blue));
    view->restoreElementState(state);
    EXPECT_EQ(view->elementMaskView->image().size(), QSize(100, 50));
    EXPECT_EQ(view->elementMaskView->image().pixelColor(50, 25), QColor(Qt::blue));
}

TEST_F(ElementTest, restoreOfAVideoElementTakesOnlyALargeFrame)
{
    // The two sides lie on either side of the rule: a frame of 100 is refused and one of 150 is
    // taken. The picture of 120 differs from both, so its size shows which one is in place.
    for (int side : {100, 150}) {
        std::unique_ptr<ElementView> view(makeElement(plainType, 120, 120));
        view->elementSource = ElementSource::video;
        view->initElementState();
        ElementState state = *view->elementState;
        state.image = png(picture(side, side, Qt::green));
        view->restoreElementState(state);
        // A side of exactly 100 counts as too small. The blank picture that the first-state test
        // finds in a state's image has that same size.
        EXPECT_EQ(view->originalImage.size(), side > 100 ? QSize(side, side) : QSize(120, 120)) << side;
    }
}
