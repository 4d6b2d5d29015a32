// Layers coming onto the canvas of the running editor, with the shipped
// catalogue and its pictures: skies placed on their baseline and replacing
// the sky there, catalogue elements at their point, lens flares, the refused
// identities, imported pictures, skies and texts, duplicates, and elements
// rebuilt from saved states (pictures, catalogue elements and flares).
#include <functional>
#include <algorithm>
#include "canvas/element/ElementView.h"
#include "canvas/flare/FlareImageView.h"
#include "canvas/operations/ElementPlacement.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "editor/MainViewController.h"
#include "editor/panels/SidebarPanels.h"
#include "editor/tools/ElementToolManager.h"
#include "model/ElementStore.h"
#include "model/OEElementProperties.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "model/SessionManager.h"
#include "platform/photos/ImageDecoding.h"
#include "platform/ui/FontSubstitution.h"
#include "render/KestruneCore.h"
#include "editor/EditorSingletons.h"
#include "support/LogLines.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ep = element_placement;

namespace {

// Catalogue identities of the shipped table.
constexpr qint64 goldenSunset = 100; // sky
constexpr qint64 fireSky = 102;      // sky
constexpr qint64 gull = 200;         // element
constexpr qint64 swallows = 202;     // element
constexpr qint64 orvine1 = 300;      // lens flare

QStringList logged;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) { logged << message; }

QImage picture(int width, int height, QColor colour = QColor(200, 120, 40))
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage decoded(const QByteArray& bytes)
{
    return platform::decodeImageData(bytes, platform::ImageDecodeLimits()).image;
}

class AddingTest : public editor_test::EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        KestruneCore::resetShared();
        KestruneCore::installAsRenderCore();
        editor = std::make_unique<MainViewController>();
        editor->resize(1200, 800);
        editor->show();
        clock().runAll();
        setCanvas(QSizeF(1000, 800));
        logged.clear();
        previousHandler = qInstallMessageHandler(captureLog);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        EditorTest::TearDown();
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
    }

    void setCanvas(const QSizeF& size)
    {
        editor->imageView->setTransform(QTransform());
        editor->imageView->setFrame(QRectF(QPointF(100, 0), size));
    }

    ElementStore& store() { return ElementStore::shared(); }
    QList<ElementView*> elements() { return editor->elementViews(); }
    ElementView* withID(const QString& ID)
    {
        for (ElementView* element : elements())
            if (element->ID == ID)
                return element;
        return nullptr;
    }
    QList<ElementView*> skies()
    {
        QList<ElementView*> found;
        for (ElementView* element : elements())
            if (element->ep->skyLayer)
                found << element;
        return found;
    }

    QtMessageHandler previousHandler = nullptr;
    // The program's own lines are captured too.
    testing_support::ProgramLogLines programLogLines;
};

// ---- skies --------------------------------------------------------------------------------

TEST_F(AddingTest, skiesSitOnTheBaselineAtMinusTwentyAndTakeTheirSizeFromTheCanvasShape)
{
    struct Case {
        const char* name;
        QSizeF canvas;
        bool tall;
    };
    const Case cases[] = {
        {"wide canvas 1000 x 800", {1000, 800}, false},
        {"tall canvas 600 x 1000", {600, 1000}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->removeAllElements();
        store().reset();
        setCanvas(c.canvas);

        // An imported sky keeps the size of the rule.
        editor->addImportedSky(picture(1500, 1000));
        ASSERT_EQ(skies().size(), 1);
        ElementView* imported = skies().first();
        const QSizeF shown = imported->contentView->frame().size();
        if (c.tall)
            EXPECT_DOUBLE_EQ(shown.height(), 0.63 * c.canvas.height());
        else
            EXPECT_DOUBLE_EQ(shown.width(), 1.05 * c.canvas.width());
        EXPECT_NEAR(shown.width() / shown.height(), 1.5, 1e-9);
        EXPECT_DOUBLE_EQ(imported->frame().x(), -20);
        EXPECT_DOUBLE_EQ(imported->frame().bottom(), c.canvas.height() / 2);

        // A catalogue sky of the same rule is then scaled to cover the canvas
        // width (the shipped skies are aspect-fill), and replaces the imported
        // one on the same baseline.
        ElementView* sky = editor->addElement(goldenSunset, std::nullopt, 0, 0);
        ASSERT_NE(sky, nullptr);
        const QSizeF image = sky->originalImage.deviceIndependentSize();
        const QSizeF rule = ep::skySize(c.canvas, c.canvas, image);
        if (c.tall)
            EXPECT_DOUBLE_EQ(rule.height(), 0.63 * c.canvas.height());
        else
            EXPECT_DOUBLE_EQ(rule.width(), 1.05 * c.canvas.width());
        // Its frame becomes the canvas width plus 20 on each side, so the
        // picture inside the frame's insets reaches past both edges.
        const double factor = (c.canvas.width() + 40) / (rule.width() + 2 * sky->defaultInset);
        EXPECT_NEAR(sky->bounds().width(), c.canvas.width() + 40, 1e-6);
        EXPECT_NEAR(sky->elementScale, factor, 1e-12);
        EXPECT_DOUBLE_EQ(sky->frame().x(), -20);
        const QRectF picture = sky->contentView->frame().translated(sky->frame().topLeft());
        EXPECT_LT(picture.left(), 0) << "the sky leaves the canvas's left edge uncovered";
        EXPECT_GT(picture.right(), c.canvas.width()) << "the sky leaves the canvas's right edge uncovered";
        EXPECT_DOUBLE_EQ(sky->frame().bottom(), c.canvas.height() / 2);
        EXPECT_EQ(skies(), QList<ElementView*>({sky}));
        EXPECT_EQ(editor->imageView->subviews().indexOf(sky), 0);
        EXPECT_FALSE(sky->enableClose());
        EXPECT_EQ(editor->selectedElement(), sky);
    }
}

TEST_F(AddingTest, aNewSkyReplacesTheOldOneOnItsBaselineWithOneAdditionStep)
{
    ElementView* old = editor->addElement(goldenSunset, std::nullopt, 0, 0);
    ASSERT_NE(old, nullptr);
    // The user dragged the old sky: its frame is (-20, -200) and 600 high.
    old->setFrame(QRectF(-20, -200, old->frame().width(), 600));
    old->captureElementState(false);
    const QUuid oldState = old->elementState->id;
    const QString oldID = old->ID;
    const qsizetype stepsBefore = store().undoStack.size();

    ElementView* sky = editor->addElement(fireSky, std::nullopt, 0, 0);
    ASSERT_NE(sky, nullptr);
    EXPECT_DOUBLE_EQ(sky->frame().bottom(), 400);
    EXPECT_DOUBLE_EQ(sky->frame().x(), -20);
    EXPECT_EQ(skies(), QList<ElementView*>({sky}));
    EXPECT_EQ(withID(oldID), nullptr);
    EXPECT_FALSE(store().state.contains(oldState));
    EXPECT_FALSE(SessionManager::shared().elements.contains(oldState));
    ASSERT_EQ(store().undoStack.size(), stepsBefore + 1);
    const ElementStore::Step& step = store().undoStack.last();
    EXPECT_EQ(step.stateChangeType, StateChangeType::elementAdd);
    ASSERT_TRUE(step.newValue);
    EXPECT_EQ(step.newValue->ID, sky->ID);
}

TEST_F(AddingTest, undoingTheReplacingSkyBringsTheReplacedOneBackAndRedoPutsItAsideAgain)
{
    ElementView* old = editor->addElement(goldenSunset, std::nullopt, 0, 0);
    ASSERT_NE(old, nullptr);
    const QString oldID = old->ID;
    const QUuid oldState = old->elementState->id;
    const QRectF oldFrame = old->frame();
    ElementView* sky = editor->addElement(fireSky, std::nullopt, 0, 0);
    ASSERT_NE(sky, nullptr);
    const QUuid addition = store().undoStack.last().newValue->id;

    // Undo of the new sky's addition (the store first, then the canvas).
    store().undo();
    sky->removeFromSuperview();
    EXPECT_TRUE(editor->skyAdditionUndone(addition));
    ElementView* back = withID(oldID);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->isHidden());
    EXPECT_FALSE(back->isDeleted);
    EXPECT_EQ(back->frame(), oldFrame);
    EXPECT_EQ(editor->imageView->subviews().indexOf(back), 0);
    EXPECT_TRUE(store().state.contains(oldState));
    EXPECT_TRUE(SessionManager::shared().elements.contains(oldState));
    // Asked twice, nothing more comes back.
    EXPECT_FALSE(editor->skyAdditionUndone(addition));

    // Redo of the addition puts the old sky aside again.
    store().redo();
    editor->imageView->insertSubview(sky, 0);
    EXPECT_TRUE(editor->skyAdditionRedone(addition));
    EXPECT_EQ(withID(oldID), nullptr);
    EXPECT_FALSE(store().state.contains(oldState));
    EXPECT_EQ(skies(), QList<ElementView*>({sky}));
}

TEST_F(AddingTest, theEditorsUndoOfAReplacingSkyPutsTheReplacedSkyBackOnTheCanvas)
{
    ElementView* old = editor->addElement(goldenSunset, std::nullopt, 0, 0);
    ASSERT_NE(old, nullptr);
    const QString oldID = old->ID;
    const QUuid oldState = old->elementState->id;
    ElementView* sky = editor->addElement(fireSky, std::nullopt, 0, 0);
    ASSERT_NE(sky, nullptr);
    ASSERT_EQ(withID(oldID), nullptr);

    editor->onUndo();
    ElementView* back = withID(oldID);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->isHidden());
    EXPECT_TRUE(store().state.contains(oldState));
    EXPECT_TRUE(sky->isHidden());
    EXPECT_EQ(editor->skyElementView(), back);
}

TEST_F(AddingTest, aCatalogueSkySetsTheSkyColourAndGivesTheCoreItsReducedCopy)
{
    KestruneCore& core = KestruneCore::shared();
    ASSERT_TRUE(core.image() && core.image()->ip);
    core.image()->ip->skyColorIntensity = 0;
    core.skyHistogram = QImage();
    ElementView* sky = editor->addElement(goldenSunset, std::nullopt, 0, 0);
    ASSERT_NE(sky, nullptr);
    const std::shared_ptr<OEElementType> type = OELoadManager::shared().getElementByType(goldenSunset);
    EXPECT_FLOAT_EQ(core.image()->ip->skyColorIntensity, type->skyColor);
    ASSERT_FALSE(core.skyHistogram.isNull());
    EXPECT_NEAR(core.skyHistogram.width(), 0.2 * sky->originalImage.width(), 1);
    EXPECT_NEAR(core.skyHistogram.height(), 0.2 * sky->originalImage.height(), 1);
}

// ---- catalogue elements and flares ---------------------------------------------------------------

TEST_F(AddingTest, aCatalogueElementIsCentredOnTheCanvasOrOnItsPoint)
{
    struct Case {
        const char* name;
        double x, y;
        QPointF centre;
    };
    const Case cases[] = {{"no point", 0, 0, {500, 400}}, {"at (120, 80)", 120, 80, {120, 80}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElementView* element = editor->addElement(gull, std::nullopt, c.x, c.y);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->center(), c.centre);
        EXPECT_EQ(element->contentView->frame().size(), QSizeF(100, 100));
        EXPECT_EQ(editor->imageView->subviews().last(), element);
        EXPECT_EQ(element->tag(), ElementView::elementTag);
        EXPECT_EQ(element->ep->presetID, gull);
        EXPECT_EQ(element->ep->groupID, 1);
        ASSERT_TRUE(element->elementState);
        EXPECT_EQ(element->elementState->center, c.centre);
    }
}

TEST_F(AddingTest, theSpecialIdentitiesAreRefusedAndLogged)
{
    for (qint64 id : {ep::TEXT_ELEMENT_ID, ep::IMPORT_SKY_ID, ep::IMPORT_ELEMENT_ID}) {
        SCOPED_TRACE(id);
        logged.clear();
        const qsizetype before = elements().size();
        EXPECT_EQ(editor->addElement(id, std::nullopt, 0, 0), nullptr);
        EXPECT_EQ(elements().size(), before);
        EXPECT_TRUE(store().undoStack.isEmpty());
        EXPECT_TRUE(logged.contains(QStringLiteral(
            "can't duplicate  TEXT_ELEMENT_ID  ||  elementID == IMPORT_SKY_ID  ||  elementID == IMPORT_ELEMENT_ID")));
    }
    // An identity the catalogue lacks.
    logged.clear();
    EXPECT_EQ(editor->addElement(123456, std::nullopt, 0, 0), nullptr);
    EXPECT_TRUE(logged.contains(QStringLiteral("Error OELoadManager.shared().getElementByType 123456")));
}

TEST_F(AddingTest, aLensFlareThroughAddElementIsPlacedAsAFlareAndYieldsNone)
{
    const qsizetype before = elements().size();
    EXPECT_EQ(editor->addElement(orvine1, std::nullopt, 0, 0), nullptr);
    ASSERT_EQ(elements().size(), before + 1);
    ElementView* flare = elements().last();
    EXPECT_EQ(flare->ep->groupID, 2);
    EXPECT_EQ(flare->elementID, orvine1);
    EXPECT_EQ(editor->selectedElement(), flare);
    // At a quarter of the canvas, with its pieces laid out and screen-blended.
    EXPECT_EQ(flare->center(), QPointF(250, 200));
    EXPECT_FALSE(flare->flareElementViews.isEmpty());
    EXPECT_EQ(flare->parentSize, QSizeF(2000, 1600));
    EXPECT_EQ(flare->parentCenter, QPointF(1000, 800));
    EXPECT_EQ(flare->compositingFilter(), QStringLiteral("screenBlendMode"));
    EXPECT_EQ(flare->ep->blendMode, 1);
    // Its tools are loaded, the mask button is off, one addition step.
    const std::shared_ptr<OEElementType> type = OELoadManager::shared().getElementByType(orvine1);
    const QList<FilterToolItem> tools = ElementToolManager::toolsFor(*type, false);
    ASSERT_EQ(editor->elementToolManager->allTools.size(), tools.size());
    for (qsizetype i = 0; i < tools.size(); ++i)
        EXPECT_EQ(editor->elementToolManager->allTools[i].type, tools[i].type);
    EXPECT_EQ(editor->elementToolManager->ep, flare->ep);
    EXPECT_FALSE(editor->maskEditButton->isEnabled());
    ASSERT_EQ(store().undoStack.size(), 1);
    EXPECT_EQ(store().undoStack.last().stateChangeType, StateChangeType::elementAdd);
    EXPECT_EQ(store().undoStack.last().newValue->ID, flare->ID);
}

TEST_F(AddingTest, aSavedFlareIsRebuiltAndDuplicatedWithItsIdentityAndState)
{
    editor->addElementView(orvine1, 300, 200);
    ElementView* flare = elements().last();
    ASSERT_EQ(flare->ep->groupID, 2);
    flare->ep->opacity = 0.4f;
    flare->ep->brightness = 0.7f;
    flare->setTransform(QTransform().rotate(30).scale(1.5, 1.5));
    flare->captureElementState(false);
    const ElementState saved = *flare->elementState;
    const QString savedID = flare->ID;

    // Rebuilt as a project opens: same ID, same state, nothing recorded.
    editor->removeAllElements();
    store().undoStack.clear();
    store().redoStack.clear();
    editor->restoreElement(saved);
    ElementView* rebuilt = withID(savedID);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->ep->groupID, 2);
    EXPECT_FLOAT_EQ(rebuilt->ep->opacity, 0.4f);
    EXPECT_FLOAT_EQ(rebuilt->ep->brightness, 0.7f);
    EXPECT_EQ(rebuilt->transform(), saved.transform);
    EXPECT_EQ(rebuilt->center(), QPointF(300, 200));
    EXPECT_FALSE(rebuilt->flareElementViews.isEmpty());
    EXPECT_EQ(rebuilt->compositingFilter(), QStringLiteral("screenBlendMode"));
    EXPECT_TRUE(store().undoStack.isEmpty());
    EXPECT_EQ(store().state.value(saved.id).ID, savedID);

    // Duplicated: a new ID, the same type and state, 10 points off.
    editor->duplicateElement(savedID);
    ASSERT_EQ(elements().size(), 2);
    ElementView* copy = elements().last();
    EXPECT_NE(copy->ID, savedID);
    EXPECT_EQ(copy->elementID, orvine1);
    EXPECT_EQ(copy->ep->groupID, 2);
    EXPECT_FLOAT_EQ(copy->ep->opacity, 0.4f);
    EXPECT_EQ(copy->center(), QPointF(310, 210));
    EXPECT_EQ(copy->transform(), saved.transform);
    // Its pieces follow its own place on the canvas.
    const double dx = copy->center().x() - copy->parentCenter.x() * 0.5;
    const double half = copy->bounds().width() * 0.5;
    for (FlareImageView* piece : copy->flareElementViews) {
        if (piece->flareElementType == FlareElementTypes::element && piece->offsetY == 0) {
            EXPECT_NEAR(piece->center().x(), half + (piece->depth - 1) * dx, 1e-9);
        }
    }
    EXPECT_NE(copy->elementState->id, saved.id);
    EXPECT_TRUE(store().state.contains(copy->elementState->id));
    EXPECT_TRUE(store().undoStack.isEmpty());
    EXPECT_TRUE(store().redoStack.isEmpty());
}

TEST_F(AddingTest, aFlareRebuiltFromItsSavedStateDrawsTheSamePieces)
{
    editor->addElementView(orvine1, 320, 180);
    ElementView* flare = elements().last();
    flare->captureElementState(false);
    const ElementState saved = *flare->elementState;
    struct Piece {
        QRectF frame;
        double depth;
        QImage picture;
        bool operator==(const Piece&) const = default;
    };
    auto pieces = [](const ElementView* element) {
        QList<Piece> found;
        for (const FlareImageView* piece : element->flareElementViews)
            found.append({piece->frame(), piece->depth, piece->image()});
        return found;
    };
    const QList<Piece> before = pieces(flare);
    ASSERT_FALSE(before.isEmpty());

    editor->removeAllElements();
    editor->restoreElement(saved);
    ElementView* rebuilt = withID(saved.ID);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(pieces(rebuilt), before);
}

TEST_F(AddingTest, aFlareWhoseNameNoPresetDrawsIsRefusedAndLeavesTheStoreAlone)
{
    OELoadManager& catalogue = OELoadManager::shared();
    const std::shared_ptr<OEElementType> known = catalogue.getElementByType(orvine1);
    ASSERT_TRUE(known);
    auto unknown = std::make_shared<OEElementType>(*known);
    unknown->elementID = 399;
    unknown->name = QStringLiteral("NO SUCH FLARE");
    catalogue.elementTypes.append(unknown);

    const qsizetype viewsBefore = elements().size();
    const qsizetype stepsBefore = store().undoStack.size();
    editor->addElementView(399, 100, 100);
    EXPECT_EQ(elements().size(), viewsBefore);
    EXPECT_EQ(store().undoStack.size(), stepsBefore);
    EXPECT_TRUE(logged.contains(QStringLiteral("no lens-flare preset named NO SUCH FLARE")));

    // A saved state of such a flare is not rebuilt, and stays stored as it was.
    ElementState state;
    state.id = QUuid::createUuid();
    state.ID = QStringLiteral("saved-flare");
    state.elementID = 399;
    state.stateType = StateType::element;
    store().state.insert(state.id, state);
    EXPECT_EQ(editor->addElement(399, state, 0, 0), nullptr);
    EXPECT_EQ(withID(state.ID), nullptr);
    EXPECT_EQ(store().state.value(state.id).ID, state.ID);
}

// ---- duplicates --------------------------------------------------------------------------------

TEST_F(AddingTest, duplicatesLeaveBothStacksEmptyAndSkiesAndImportsAreNotDuplicated)
{
    ElementView* sky = editor->addElement(goldenSunset, std::nullopt, 0, 0);
    ElementView* element = editor->addElement(swallows, std::nullopt, 300, 200);
    ASSERT_TRUE(sky && element);
    element->setScale(0, 1);
    element->setScale(3, 2);
    element->captureElementState(false);
    store().undo();
    ASSERT_FALSE(store().redoStack.isEmpty());

    const qsizetype before = elements().size();
    editor->duplicateElement(sky->ID);
    EXPECT_EQ(elements().size(), before);

    editor->duplicateElement(element->ID);
    ASSERT_EQ(elements().size(), before + 1);
    ElementView* copy = elements().last();
    EXPECT_EQ(copy->elementID, swallows);
    EXPECT_EQ(copy->center(), element->center() + QPointF(10, 10));
    EXPECT_EQ(copy->bounds().size(), element->bounds().size());
    EXPECT_TRUE(store().undoStack.isEmpty());
    EXPECT_TRUE(store().redoStack.isEmpty());

    // The editor's Duplicate command copies the selection the same way.
    editor->setSelectedElement(copy);
    editor->onDuplicate();
    EXPECT_EQ(elements().size(), before + 2);
    EXPECT_EQ(elements().last()->center(), copy->center() + QPointF(10, 10));

    // An imported picture has no catalogue record: its duplicate is refused.
    editor->addImportedElement(picture(300, 200), false);
    const QString imported = elements().last()->ID;
    logged.clear();
    editor->duplicateElement(imported);
    EXPECT_EQ(elements().size(), before + 3);
    EXPECT_TRUE(logged.contains(QStringLiteral(
        "can't duplicate  TEXT_ELEMENT_ID  ||  elementID == IMPORT_SKY_ID  ||  elementID == IMPORT_ELEMENT_ID")));
}

// ---- imports and texts ---------------------------------------------------------------------------

TEST_F(AddingTest, importedPicturesAreRedrawnIntoAThousandSquareAndRecordOneAddition)
{
    struct Case {
        const char* name;
        bool isText;
        MainViewState state;
        qint64 identity;
        qint64 group;
    };
    const Case cases[] = {
        {"picture", false, MainViewState::elementsMode, ep::IMPORT_ELEMENT_ID, 1},
        {"text", true, MainViewState::textMode, ep::TEXT_ELEMENT_ID, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().reset();
        const qsizetype before = elements().size();
        editor->addImportedElement(picture(3000, 2000), c.isText);
        ASSERT_EQ(elements().size(), before + 1);
        ElementView* element = elements().last();
        EXPECT_EQ(element->elementID, c.identity);
        EXPECT_EQ(element->ep->presetID, c.identity);
        EXPECT_EQ(element->ep->groupID, c.group);
        EXPECT_EQ(element->contentView->image().deviceIndependentSize(), QSizeF(1000, 1000));
        // Fitted: a 3000 x 2000 picture fills the width and two thirds of the height.
        const QImage shown = element->contentView->image();
        EXPECT_EQ(qAlpha(shown.pixel(500, 500)), 255);
        EXPECT_EQ(qAlpha(shown.pixel(500, 5)), 0);
        EXPECT_EQ(editor->viewState, c.state);
        EXPECT_EQ(element->compositingFilter(), QStringLiteral("normalBlendMode"));
        EXPECT_EQ(element->center(), QPointF(500, 400));
        EXPECT_EQ(element->enableShadow(), !c.isText);
        EXPECT_FALSE(element->hasShadow);
        EXPECT_FALSE(element->hasReflection);
        ASSERT_EQ(store().undoStack.size(), 1);
        EXPECT_EQ(store().undoStack.last().stateChangeType, StateChangeType::elementAdd);
        const ElementState stored = store().state.value(element->elementState->id);
        EXPECT_EQ(decoded(stored.image).size(), QSize(1000, 1000));
    }
}

// Undo right after an import takes the picture, text or sky away again, as
// it does for a catalogue element; an imported sky gives the replaced one back.
TEST_F(AddingTest, undoRightAfterAnImportTakesItAway)
{
    struct Case {
        const char* name;
        std::function<void()> import;
    };
    const Case cases[] = {
        {"picture", [&] { editor->addImportedElement(picture(600, 400), false); }},
        {"text", [&] { editor->addTextImageElement(QStringLiteral("Hello"), QString(), Qt::white); }},
        {"sky", [&] { editor->addImportedSky(picture(4000, 1000, QColor(40, 90, 200))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElementView* old = editor->addElement(goldenSunset, std::nullopt, 0, 0);
        ASSERT_NE(old, nullptr);
        const QString oldSky = old->ID;
        store().undoStack.clear();
        const QList<ElementView*> before = elements();
        c.import();
        QList<ElementView*> added;
        for (ElementView* element : elements())
            if (!before.contains(element))
                added.append(element);
        ASSERT_EQ(added.size(), 1);
        ElementView* element = added.first();
        ASSERT_FALSE(element->isHidden());
        const QUuid stateID = element->elementState->id;

        editor->onUndo();
        EXPECT_TRUE(element->isHidden()) << "Undo left the import on the canvas";
        EXPECT_FALSE(store().state.contains(stateID));
        EXPECT_TRUE(store().undoStack.isEmpty());
        EXPECT_TRUE(store().redoStack.isEmpty());
        ElementView* sky = withID(oldSky);
        ASSERT_NE(sky, nullptr) << "the sky the import replaced is gone";
        EXPECT_FALSE(sky->isHidden());
        sky->removeElement();
    }
}

TEST_F(AddingTest, anImportedSkyIsFittedIntoItsBoxAndReplacesTheSky)
{
    ElementView* old = editor->addElement(goldenSunset, std::nullopt, 0, 0);
    ASSERT_NE(old, nullptr);
    const QString oldID = old->ID;
    editor->addImportedSky(picture(4000, 1000, QColor(40, 90, 200)));
    ASSERT_EQ(skies().size(), 1);
    ElementView* sky = skies().first();
    EXPECT_EQ(sky->elementID, ep::IMPORT_SKY_ID);
    EXPECT_EQ(sky->ep->presetID, ep::IMPORT_SKY_ID);
    EXPECT_TRUE(sky->ep->skyLayer);
    EXPECT_EQ(sky->originalImage.deviceIndependentSize(), QSizeF(2000, 500));
    EXPECT_DOUBLE_EQ(sky->contentView->frame().width(), 1050);
    EXPECT_DOUBLE_EQ(sky->frame().x(), -20);
    EXPECT_DOUBLE_EQ(sky->frame().bottom(), 400);
    EXPECT_EQ(skies(), QList<ElementView*>({sky}));
    EXPECT_EQ(withID(oldID), nullptr);
    EXPECT_EQ(editor->imageView->subviews().indexOf(sky), 0);
    EXPECT_EQ(editor->viewState, MainViewState::skyMode);
    EXPECT_FALSE(sky->enableShadow());
    EXPECT_EQ(store().undoStack.last().stateChangeType, StateChangeType::elementAdd);
    EXPECT_EQ(decoded(store().state.value(sky->elementState->id).image).size(), QSize(2000, 500));
}

TEST_F(AddingTest, aTextIsDrawnAtEightyPointsShrunkToFitAndSitsAtTheBottom)
{
    const QString font = QStringLiteral("Helvetica");
    ASSERT_TRUE(QFontDatabase::hasFamily(platform::ui::fontSubstitute(font).family));
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"short", QStringLiteral("Hi")},
        {"wider than the column", QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWW")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage text = MainViewController::textPicture(c.text, font, Qt::white);
        ASSERT_EQ(text.size(), QSize(512, 512));
        // The ink: inside the column, ending a few points above the bottom.
        int left = 512, right = -1, bottom = -1;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                if (qAlpha(text.pixel(x, y)) > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0);
        EXPECT_GE(left, 26);
        EXPECT_LE(right, 26 + 448);
        EXPECT_GT(bottom, 512 - 5 - 40);
        EXPECT_LT(bottom, 512 - 5);
        // Centred in the column.
        EXPECT_NEAR((left + right) / 2.0, 26 + 224, 8);
    }

    // Through the editor: a text element, whose words fill its layer's width
    // (drawn as the whole square, they took about two fifths of it).
    editor->addTextImageElement(QStringLiteral("Hello"), font, Qt::yellow);
    ASSERT_EQ(elements().size(), 1);
    ElementView* element = elements().last();
    EXPECT_EQ(element->elementID, ep::TEXT_ELEMENT_ID);
    EXPECT_EQ(editor->viewState, MainViewState::textMode);
    const QImage stored = decoded(store().state.value(element->elementState->id).image);
    ASSERT_FALSE(stored.isNull());
    int left = stored.width(), right = -1;
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x)
            if (qAlpha(stored.pixel(x, y)) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0);
    EXPECT_GT(right - left, stored.width() * 9 / 10) << "the words are a strip of their layer";
}

TEST_F(AddingTest, anEmptyTextOrNoColourAddsNothing)
{
    struct Case {
        const char* name;
        QString text, font;
        QColor colour;
    };
    const Case cases[] = {
        {"empty text", QString(), QStringLiteral("Helvetica"), Qt::white},
        {"no colour", QStringLiteral("Hello"), QStringLiteral("Helvetica"), QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->addTextImageElement(c.text, c.font, c.colour);
        EXPECT_TRUE(elements().isEmpty());
        // The editor's own image state may be there; no element state is.
        EXPECT_TRUE(std::none_of(store().state.cbegin(), store().state.cend(),
                                 [](const ElementState& state) { return state.stateType != StateType::image; }));
        EXPECT_TRUE(store().undoStack.isEmpty());
    }
}

TEST_F(AddingTest, aTextInAFaceThatIsNotInstalledIsDrawnInAStandIn)
{
    const QString missing = QStringLiteral("NoSuchFamilyAnywhere-Bold");
    ASSERT_FALSE(QFontDatabase::hasFamily(platform::ui::fontSubstitute(missing).family));
    const QImage text = MainViewController::textPicture(QStringLiteral("Hello"), missing, Qt::white);
    ASSERT_EQ(text.size(), QSize(512, 512));
    int ink = 0;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            ink += qAlpha(text.pixel(x, y)) > 128 ? 1 : 0;
    EXPECT_GT(ink, 100) << "the text is drawn";

    editor->addTextImageElement(QStringLiteral("Hello"), missing, Qt::white);
    ASSERT_EQ(elements().size(), 1) << "the user's text is never dropped";
    EXPECT_EQ(elements().last()->elementID, ep::TEXT_ELEMENT_ID);
}

// ---- rebuilding saved elements -------------------------------------------------------------------

TEST_F(AddingTest, savedPicturesOfAHundredPointsOrLessAreSkippedOthersComeBackUnderTheirID)
{
    struct Case {
        const char* name;
        qint64 identity;
        QSize size;
        bool rebuilt;
        bool sky;
    };
    const Case cases[] = {
        {"element 100 x 300", ep::IMPORT_ELEMENT_ID, {100, 300}, false, false},
        {"text 300 x 100", ep::TEXT_ELEMENT_ID, {300, 100}, false, false},
        {"sky 100 x 100", ep::IMPORT_SKY_ID, {100, 100}, false, true},
        {"element 200 x 300", ep::IMPORT_ELEMENT_ID, {200, 300}, true, false},
        {"text 400 x 400", ep::TEXT_ELEMENT_ID, {400, 400}, true, false},
        {"sky 800 x 400", ep::IMPORT_SKY_ID, {800, 400}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->removeAllElements();
        store().reset();
        ElementState state;
        state.id = QUuid::createUuid();
        state.ID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        state.elementID = c.identity;
        state.center = QPointF(320, 240);
        state.bounds = QRectF(0, 0, 122, 122);
        state.image = png(picture(c.size.width(), c.size.height()));
        state.ep.opacity = 0.6f;
        state.ep.skyLayer = c.sky;
        editor->restoreElement(state);
        if (!c.rebuilt) {
            EXPECT_TRUE(elements().isEmpty());
            EXPECT_TRUE(store().state.isEmpty());
            continue;
        }
        ElementView* element = withID(state.ID);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->elementID, c.identity);
        EXPECT_EQ(element->center(), QPointF(320, 240));
        EXPECT_FLOAT_EQ(element->ep->opacity, 0.6f);
        EXPECT_EQ(element->ep->skyLayer, c.sky);
        EXPECT_TRUE(store().state.contains(state.id));
        EXPECT_TRUE(store().undoStack.isEmpty());
        if (c.sky) {
            EXPECT_EQ(editor->imageView->subviews().indexOf(element), 0);
        }
    }
}

TEST_F(AddingTest, aRebuiltCatalogueElementKeepsItsIDAndRecordsNothing)
{
    ElementView* original = editor->addElement(gull, std::nullopt, 200, 150);
    ASSERT_NE(original, nullptr);
    original->ep->opacity = 0.5f;
    original->captureElementState(false);
    const ElementState saved = *original->elementState;
    editor->removeAllElements();
    store().reset();

    logged.clear();
    editor->restoreElement(saved);
    ElementView* rebuilt = withID(saved.ID);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->elementID, gull);
    EXPECT_EQ(rebuilt->center(), QPointF(200, 150));
    EXPECT_FLOAT_EQ(rebuilt->ep->opacity, 0.5f);
    EXPECT_EQ(rebuilt->elementState->id, saved.id);
    EXPECT_TRUE(store().undoStack.isEmpty());
    EXPECT_TRUE(store().state.contains(saved.id));
    EXPECT_TRUE(logged.contains(QStringLiteral("restore element elementID 200  index %1").arg(saved.index)));
}

// ---- the road from the library -----------------------------------------------------------------

TEST_F(AddingTest, aLibraryTapAddsASelectedElementWithItsFirstStateAndOneAdditionStep)
{
    editor->setViewState(MainViewState::elementsMode);
    editor->sidebar_elements->delegate->selectCatalogueElement(gull);
    ElementView* element = editor->selectedElement();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->elementID, gull);
    EXPECT_TRUE(element->showEditingHandlers());
    ASSERT_TRUE(element->elementState);
    const ElementState stored = store().state.value(element->elementState->id);
    EXPECT_EQ(stored.ID, element->ID);
    EXPECT_EQ(stored.elementID, gull);
    EXPECT_EQ(stored.center, QPointF(500, 400));
    ASSERT_EQ(store().undoStack.size(), 1);
    EXPECT_EQ(store().undoStack.last().stateChangeType, StateChangeType::elementAdd);
    EXPECT_EQ(store().undoStack.last().newValue->id, element->elementState->id);
    EXPECT_EQ(editor->elementToolManager->ep, element->ep);

    // A drop at a point places the element there.
    editor->addElementByType(swallows, 640, 120);
    EXPECT_EQ(editor->selectedElement()->center(), QPointF(640, 120));
    EXPECT_EQ(store().undoStack.size(), 2);

    // An identity the catalogue lacks does nothing.
    editor->selectCatalogueElement(777777);
    EXPECT_EQ(elements().size(), 2);
}

} // namespace
