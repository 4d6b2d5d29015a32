// A new base photograph, through the real editor on the virtual clock: the
// timeline each caller's flags give (canvas back at 0.2 s, save at 0.3 s,
// "reset_image_properties" at 0.5 s, adjustments at 0.77 s), the 8000-point
// limit, the canvas sizes, the thumbnail on the tablet idiom, the metadata
// kept for saving, and what a new photograph resets: a new project never
// carries the old photograph's layers.
#include "app/coordinator/CoordinatorFixture.h"

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/OELoadManager.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/SessionManager.h"
#include "model/RenderCoreInterface.h"
#include "platform/files/Folders.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/DeviceIdiom.h"
#include "render/KestruneCore.h"
#include "render/RenderContext.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "storage/PDLMetadata.h"

#include <QDir>
#include <QFileInfo>

namespace {

QImage photo(int width, int height, QColor colour = QColor(200, 120, 60))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class BasePhotoTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        OELoadManager::resetShared();
        KestruneCore::resetShared();
        KestruneCore::installAsRenderCore();
        CoordinatorFixture::SetUp();
        if (!KestruneCore::shared().context)
            KestruneCore::shared().context = std::make_shared<RenderContext>();
        observer = platform::NotificationCenter::shared().observe(
            QStringLiteral("reset_image_properties"), nullptr, [this](const QString&, const QVariantMap&) { ++resets; });
    }
    void TearDown() override
    {
        platform::NotificationCenter::shared().remove(observer);
        CoordinatorFixture::TearDown();
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
        OELoadManager::resetShared();
    }

    QStringList packages()
    {
        return QDir(services().folders().documents()).entryList({QStringLiteral("*.vlm")}, QDir::Dirs);
    }

    // An element view on the canvas with its first state recorded in the store.
    ElementView* addElement()
    {
        auto* view = new ElementView(new CanvasImageView(photo(30, 20, Qt::red)), 1);
        editor->imageView->addSubview(view);
        view->initElementState();
        ElementStore::shared().update(*view->elementState, false, StateChangeType::elementAdd);
        return view;
    }

    int resets = 0;
    int observer = 0;
};

TEST_F(BasePhotoTest, TheTimelineOfEachCaller)
{
    enum class Caller { selectedNew, selected, openProject, restore };
    struct Row {
        const char* name;
        Caller caller;
        bool resetsCanvas, savesNewProject;
    };
    const Row rows[] = {
        {"a photograph for a new project", Caller::selectedNew, true, true},
        // Saved as a new project too: the open project keeps its photograph.
        {"the older pickers' photograph", Caller::selected, true, true},
        {"opening a project", Caller::openProject, true, false},
        {"the last session or the first appearance", Caller::restore, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An open project with one element on the canvas.
        DocumentManager& library = DocumentManager::sharedDocumentManager();
        const QString name = library.getDocFilename2();
        ASSERT_TRUE(library.createNewObjectWithData2(std::make_shared<PDLData>(photo(8, 6)),
                                                     std::make_shared<PDLMetadata>(QImage(), QString()),
                                                     library.getDocURL(name), name));
        library.currentDocName = name;
        addElement();
        clock().runAll();
        const QStringList before = packages();
        editor->viewState = MainViewState::sceneMode;
        resets = 0;

        const QImage picture = photo(40, 30);
        switch (row.caller) {
        case Caller::selectedNew:
            editor->singleImageSelectedNew(picture, {{QStringLiteral("Make"), QStringLiteral("x")}}, true);
            break;
        case Caller::selected:
            editor->singleImageSelected(picture, {}, true);
            break;
        case Caller::openProject: {
            // With nothing open to save first (saving before opening has a
            // test of its own), the open starts at once.
            library.currentDocName.reset();
            PDLDocument document(library.getDocURL(name));
            ASSERT_TRUE(document.open());
            document.close();
            editor->openDocumentAtURL(library.getDocURL(name));
            break;
        }
        case Caller::restore:
            editor->setBaseImage(picture, false, false, false);
            break;
        }
        // Times from the call; just before and just after each step.
        const double t0 = clock().now();
        auto at = [&](double t) { clock().advance(std::max(0.0, t0 + t - clock().now())); };
        clock().runPending();
        EXPECT_TRUE(editor->imageView->isHidden());
        EXPECT_TRUE(editor->imageView2->isHidden());
        EXPECT_EQ(editor->elementViews().isEmpty(), row.resetsCanvas);
        EXPECT_EQ(ElementStore::shared().state.isEmpty(), row.resetsCanvas);

        at(0.2 - 1e-6);
        EXPECT_TRUE(editor->imageView->isHidden());
        at(0.2 + 1e-6);
        EXPECT_FALSE(editor->imageView->isHidden()) << "the canvas is back at 0.2 s";
        EXPECT_FALSE(editor->imageView2->isHidden());

        at(0.3 - 1e-6);
        EXPECT_EQ(packages(), before);
        at(0.3 + 1e-6);
        EXPECT_EQ(packages().size(), before.size() + (row.savesNewProject ? 1 : 0)) << "saved at 0.3 s";
        if (row.savesNewProject) {
            EXPECT_NE(library.currentDocName, name);
        }

        at(0.5 - 1e-6);
        EXPECT_EQ(resets, 0);
        at(0.5 + 1e-6);
        EXPECT_EQ(resets, 1) << "the panels are told at 0.5 s";

        at(0.77 - 1e-6);
        // A project's load has already returned to the start state 0.2 s after it ran.
        EXPECT_EQ(editor->viewState,
                  row.caller == Caller::openProject ? MainViewState::adjustMode : MainViewState::sceneMode);
        at(0.77 + 1e-6);
        EXPECT_EQ(editor->viewState, MainViewState::adjustMode) << "the adjustments at 0.77 s";
        clock().runAll();
        editor->removeAllElements();
        ElementStore::shared().reset();
        clock().runAll();
    }
}

TEST_F(BasePhotoTest, ANewPhotographAfterAddingElementsSavesNoOldLayer)
{
    addElement();
    addElement();
    // The two layers, beside the editor's image state.
    const auto elementStates = [] {
        int count = 0;
        for (const ElementState& state : ElementStore::shared().state)
            count += state.stateType == StateType::element;
        return count;
    };
    ASSERT_EQ(elementStates(), 2);
    editor->singleImageSelectedNew(photo(40, 30, Qt::blue), {}, false);
    clock().runAll();
    EXPECT_TRUE(ElementStore::shared().state.isEmpty());
    EXPECT_TRUE(ElementStore::shared().undoStack.isEmpty());
    EXPECT_TRUE(editor->elementViews().isEmpty());

    DocumentManager& library = DocumentManager::sharedDocumentManager();
    ASSERT_TRUE(library.currentDocName.has_value());
    PDLDocument document(library.getDocURL(*library.currentDocName));
    ASSERT_TRUE(document.open());
    ASSERT_TRUE(document.data());
    EXPECT_FALSE(document.data()->stateData.has_value() && !document.data()->stateData->isEmpty())
        << "the new project holds no layer of the old photograph";
    EXPECT_EQ(document.data()->photo.pixel(0, 0), QColor(Qt::blue).rgb());
}

TEST_F(BasePhotoTest, APhotographOver8000PointsIsReduced)
{
    // A long strip of grey keeps the test's memory and render small; its long
    // side is over the limit all the same, and both sides shrink by 2/3.
    QImage large(12000, 900, QImage::Format_Grayscale8);
    large.fill(128);
    editor->singleImageSelectedNew(large, {}, false);
    clock().runAll();
    EXPECT_EQ(KestruneCore::shared().image()->originalImage.size(), QSize(8000, 600));
    EXPECT_EQ(editor->imageView->image().size(), QSize(8000, 600));
    EXPECT_EQ(SessionManager::shared().image.size(), QSize(8000, 600));
    // The canvas takes the strip's shape on the 400-point side.
    EXPECT_EQ(editor->imageView->bounds().size(), QSizeF(5333, 400));
}

TEST_F(BasePhotoTest, TheCanvasTakesThePhotographsShape)
{
    struct Row {
        QSize photo;
        QSizeF bounds;
    };
    for (const Row row : {Row{{400, 300}, {533, 400}}, Row{{300, 400}, {400, 533}}, Row{{250, 250}, {400, 400}},
                          Row{{800, 200}, {1600, 400}}}) {
        editor->setBaseImage(photo(row.photo.width(), row.photo.height()), false, false, false);
        clock().runAll();
        EXPECT_EQ(editor->imageView->bounds().size(), row.bounds) << row.photo.width() << "x" << row.photo.height();
        // Zoomed to fit: the canvas is centred in the area the bars leave.
        const QPointF centre = editor->imageView->center();
        const QRectF area(editor->photoArea());
        ASSERT_FALSE(area.isEmpty());
        EXPECT_NEAR(centre.x(), area.center().x(), 1);
        EXPECT_NEAR(centre.y(), area.center().y(), 1);
    }
}

TEST_F(BasePhotoTest, TheThumbnailIsTwiceAsLargeOnTheTablet)
{
    editor->setBaseImage(photo(1600, 1200), false, false, false);
    clock().runAll();
    QImage tablet, phone;
    {
        platform::ui::ScopedIdiomOverride pad(platform::ui::DeviceIdiom::pad);
        tablet = editor->thumbnailSize();
    }
    {
        platform::ui::ScopedIdiomOverride handset(platform::ui::DeviceIdiom::phone);
        phone = editor->thumbnailSize();
    }
    ASSERT_FALSE(phone.isNull());
    // (533 - 8) x (400 - 8) points at 0.2 x 1600 / 533 and twice that.
    EXPECT_NEAR(phone.width(), 315, 1);
    EXPECT_NEAR(phone.height(), 235, 1);
    EXPECT_NEAR(tablet.width(), 2 * phone.width(), 1);
    EXPECT_NEAR(tablet.height(), 2 * phone.height(), 1);
    const QImage full = editor->contentPixelSize();
    EXPECT_NEAR(full.width(), 1600, 1);
    EXPECT_NEAR(full.height(), 1200, 1);
}

TEST_F(BasePhotoTest, MetadataIsKeptUntilTheNextOne)
{
    editor->setNewImageMetaData({});
    EXPECT_EQ(editor->imageMetaData, (QVariantMap{{QStringLiteral("Orientation"), 0}}));
    const QVariantMap exif{{QStringLiteral("Make"), QStringLiteral("Lens Co")}, {QStringLiteral("Orientation"), 6}};
    editor->setNewImageMetaData(exif);
    EXPECT_EQ(editor->imageMetaData, exif);
    editor->singleImageSelectedNew(photo(40, 30), {{QStringLiteral("Other"), 1}}, true);
    clock().runAll();
    EXPECT_EQ(editor->imageMetaData, exif) << "a new photograph keeps the metadata";
}

TEST_F(BasePhotoTest, TheSessionPictureIsWrittenOffTheMainThread)
{
    SessionManager& session = SessionManager::shared();
    session.imageStored = false;
    const QString file = QDir(services().folders().documents()).filePath(QStringLiteral("SessionImageCache.png"));
    QFile::remove(file);
    editor->setBaseImage(photo(40, 30), true, false, false);
    EXPECT_FALSE(session.imageStored) << "set only when the write has landed";
    EXPECT_FALSE(QFileInfo::exists(file));
    clock().runAll();
    EXPECT_TRUE(session.imageStored);
    EXPECT_TRUE(session.sessionAvailable);
    EXPECT_EQ(QImage(file).size(), QSize(40, 30));
}

// A new photograph takes the session's stored properties with it: a restart
// read the previous photo's prompt and grading back onto the new one, and
// the next save wrote them into its project.
TEST_F(BasePhotoTest, ANewPhotographLeavesNoPromptOrGradingOfTheOldOneInTheSession)
{
    editor->setBaseImage(photo(40, 30), true, false, false);
    clock().runAll();
    const std::shared_ptr<OEImage> first = KestruneCore::shared().image();
    ASSERT_TRUE(first && first->ip);
    first->ip->prompt = QStringLiteral("a red kite over green hills");
    first->ip->contrast = 1.4f;
    SessionManager::shared().saveImageProperties();

    editor->setBaseImage(photo(50, 30, Qt::blue), true, false, false);
    clock().runAll();
    // What the session stores is what a restart puts back on the canvas.
    const std::shared_ptr<OEImageProperties> stored = SessionManager::shared().imageProperties;
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->prompt, QString());
    EXPECT_EQ(stored->contrast, OEImageProperties().contrast);
}

TEST_F(BasePhotoTest, NoImageChangesNothing)
{
    const QImage before = editor->imageView->image();
    editor->viewState = MainViewState::sceneMode;
    editor->setBaseImage(QImage(), true, true, true);
    clock().runAll();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(editor->viewState, MainViewState::sceneMode);
    EXPECT_EQ(editor->imageView->image().cacheKey(), before.cacheKey());
}

} // namespace
