// Drops on the running editor, delivered to its window as the platform's drag
// loop delivers them: which drags the editor takes, catalogue identities
// dropped as text and added where they land, and dropped pictures that become
// a new project only after the user confirms, with "New Project Created" shown once
// the project is written. Pictures too large to decode are refused and logged.
#include "DragSupport.h"
#include "DropFixture.h"

#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "model/OEImage.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>

using namespace drop_test;

namespace {

constexpr qint64 goldenSunset = 100; // a sky
constexpr qint64 gull = 200;         // an element
constexpr qint64 orvine1 = 300;      // a lens flare

QMimeData* textData(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

QMimeData* fileData(const QStringList& paths, const std::optional<QString>& text = std::nullopt)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    if (text)
        data->setText(*text);
    return data;
}

class DropTest : public DropFixture {
protected:
    // A catalogue element 42 in the element group, with the gull's picture.
    void addCatalogueElement42()
    {
        const std::shared_ptr<OEElementType> gullType = OELoadManager::shared().getElementByType(gull);
        ASSERT_NE(gullType, nullptr);
        auto type = std::make_shared<OEElementType>(*gullType);
        type->elementID = 42;
        OELoadManager::shared().elementTypes.append(type);
    }

    // Drops `data` (taking it) on the canvas at a canvas point.
    Qt::DropAction dropOnCanvas(QMimeData* data, QPointF canvasPoint)
    {
        return dragAndDrop(std::unique_ptr<QMimeData>(data), editor.get(), editorPointOverCanvas(canvasPoint));
    }

    QImage basePhoto() const
    {
        RenderCoreInterface* core = RenderCoreInterface::shared();
        return core && core->image() ? core->image()->originalImage : QImage();
    }

    PDLProgressHUD* notice() const { return PDLProgressHUD::hudForView(editor.get()); }
};

} // namespace

TEST_F(DropTest, TakesPicturesAndTextAndRefusesEverythingElse)
{
    const QString png = writeFile(QStringLiteral("beach.png"), encoded(picture(8, 6, Qt::blue), "PNG"));
    const QString dataFile = writeFile(QStringLiteral("readings.dat"), QByteArray("\x01\x02\x03", 3));
    const QString textFile = writeFile(QStringLiteral("notes.txt"), QByteArray("200"));

    struct Row {
        const char* name;
        std::function<QMimeData*()> data;
        bool taken;
    };
    const Row rows[] = {
        {"an identity as text", [] { return textData(QStringLiteral("200")); }, true},
        {"any text", [] { return textData(QStringLiteral("hello")); }, true},
        {"a picture file", [&] { return fileData({png}); }, true},
        {"a picture file with its path as text", [&] { return fileData({png}, png); }, true},
        {"PNG bytes",
         [] {
             auto* data = new QMimeData;
             data->setData(QStringLiteral("image/png"), encoded(picture(4, 4, Qt::red), "PNG"));
             return data;
         },
         true},
        {"a decoded picture",
         [] {
             auto* data = new QMimeData;
             data->setImageData(picture(4, 4, Qt::red));
             return data;
         },
         true},
        {"a plain data file", [&] { return fileData({dataFile}); }, false},
        {"a text file", [&] { return fileData({textFile}); }, false},
        {"HTML only",
         [] {
             auto* data = new QMimeData;
             data->setHtml(QStringLiteral("<b>200</b>"));
             return data;
         },
         false},
        {"nothing", [] { return new QMimeData; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Qt::DropAction action = dropOnCanvas(row.data(), QPointF(200, 150));
        EXPECT_EQ(action, row.taken ? Qt::CopyAction : Qt::IgnoreAction);
        // Whatever was taken is left alone here.
        clock().runPending();
        for (AlertControllerBase* open : live<AlertControllerBase>())
            open->dismiss(false);
        editor->removeAllElements();
    }
}

TEST_F(DropTest, DroppedTextAddsTheElementOrOverlayItNamesWhereItLandsAndASkyInItsPlace)
{
    addCatalogueElement42();
    struct Row {
        const char* name;
        QString text;
        std::optional<qint64> added; // the catalogue type of the one new layer
    };
    const Row rows[] = {
        {"an element", QString::number(gull), gull},
        {"a lens flare", QString::number(orvine1), orvine1},
        {"a sky, which takes the sky's place", QString::number(goldenSunset), goldenSunset},
        {"42 from another program", QStringLiteral("42"), 42},
        {"a signed identity", QStringLiteral("+42"), 42},
        {"an identity the catalogue lacks", QStringLiteral("4242"), std::nullopt},
        {"words", QStringLiteral("hello"), std::nullopt},
        {"a file manager's path", QStringLiteral("/home/someone/Pictures/42.png"), std::nullopt},
        {"a number with spaces", QStringLiteral(" 42 "), std::nullopt},
    };
    const QPointF point(230, 170);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        editor->removeAllElements();
        ElementStore::shared().reset();

        EXPECT_EQ(dropOnCanvas(textData(row.text), point), Qt::CopyAction);
        // Nothing happens before the main queue's next turn.
        EXPECT_TRUE(elements().isEmpty());
        clock().runPending();

        if (!row.added) {
            EXPECT_TRUE(elements().isEmpty());
            EXPECT_TRUE(ElementStore::shared().undoStack.isEmpty());
            continue;
        }
        ASSERT_EQ(elements().size(), 1);
        ElementView* element = elements().first();
        ASSERT_TRUE(element->elementState.has_value());
        EXPECT_EQ(element->elementState->elementID, *row.added);
        if (*row.added != orvine1 && *row.added != goldenSunset) {
            // Placed with its centre on the drop point, in canvas coordinates.
            EXPECT_NEAR(element->center().x(), point.x(), 1.0);
            EXPECT_NEAR(element->center().y(), point.y(), 1.0);
        }
        ASSERT_EQ(ElementStore::shared().undoStack.size(), 1);
        EXPECT_EQ(ElementStore::shared().undoStack.last().stateChangeType, StateChangeType::elementAdd);
    }
}

TEST_F(DropTest, TheDropPointFollowsTheZoomedCanvas)
{
    editor->onIncreaseSize();
    editor->onIncreaseSize();
    const QPointF point(120, 90);
    ASSERT_EQ(dropOnCanvas(textData(QString::number(gull)), point), Qt::CopyAction);
    clock().runPending();
    ASSERT_EQ(elements().size(), 1);
    EXPECT_NEAR(elements().first()->center().x(), point.x(), 1.0);
    EXPECT_NEAR(elements().first()->center().y(), point.y(), 1.0);
}

TEST_F(DropTest, APictureAsksFirstAndCancelChangesNothing)
{
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    library.imageName = QStringLiteral("open.jpg");
    const QImage before = basePhoto();
    const auto openName = library.currentDocName;
    const QString path = writeFile(QStringLiteral("harbour.png"), encoded(picture(64, 48, Qt::darkCyan), "PNG"));

    for (const bool backgroundTap : {false, true}) {
        SCOPED_TRACE(backgroundTap ? "background tap" : "Cancel");
        ASSERT_EQ(dropOnCanvas(fileData({path}), QPointF(100, 100)), Qt::CopyAction);
        EXPECT_EQ(alert(), nullptr); // the picture is still loading
        clock().runPending();
        AlertControllerBase* ask = alert();
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->alertTitle->text(), QStringLiteral("DROP"));
        EXPECT_EQ(ask->alertDescription->text(), QStringLiteral("Create New Project?"));
        EXPECT_EQ(actionTitles(ask), (QStringList{"Continue", "Cancel"}));
        EXPECT_TRUE(ask->dismissWithBackgroudTouch);
        if (backgroundTap)
            ask->dismissAlertControllerFromBackgroundTap();
        else
            tap(ask, QStringLiteral("Cancel"));
        clock().advance(3.0);
        EXPECT_EQ(alert(), nullptr);
        EXPECT_EQ(basePhoto().cacheKey(), before.cacheKey());
        EXPECT_EQ(library.imageName, QStringLiteral("open.jpg"));
        EXPECT_EQ(library.currentDocName, openName);
        EXPECT_EQ(notice(), nullptr);
    }
}

TEST_F(DropTest, ContinueMakesANewProjectAndSaysSoOnceItIsWritten)
{
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    editor->addElement(gull, std::nullopt, 100, 100);
    ASSERT_EQ(elements().size(), 1);
    const QString path = writeFile(QStringLiteral("harbour.png"), encoded(picture(64, 48, Qt::darkCyan), "PNG"));

    ASSERT_EQ(dropOnCanvas(fileData({path}), QPointF(100, 100)), Qt::CopyAction);
    clock().runPending();
    tap(alert(), QStringLiteral("Continue"));
    EXPECT_EQ(library.imageName, QStringLiteral("harbour.png"));

    clock().advance(0.2);
    // The photo is being installed; nothing is written yet, and nothing says it is.
    EXPECT_EQ(basePhoto().size(), QSize(64, 48));
    EXPECT_FALSE(library.currentDocName.has_value());
    EXPECT_EQ(notice(), nullptr);

    clock().advance(0.3);
    ASSERT_TRUE(library.currentDocName.has_value());
    const QString package = library.getDocURL(*library.currentDocName);
    {
        PDLDocument document(package);
        ASSERT_TRUE(document.open());
        ASSERT_TRUE(document.data());
        EXPECT_EQ(document.data()->photo.size(), QSize(64, 48));
        // The old canvas's layers did not come along.
        EXPECT_FALSE(document.data()->stateData.has_value());
    }
    EXPECT_TRUE(elements().isEmpty());
    PDLProgressHUD* shown = notice();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->label->text(), QStringLiteral("New Project Created"));
    EXPECT_EQ(shown->mode(), HudMode::customView);

    clock().advance(1.8);
    EXPECT_EQ(notice(), nullptr);
}

TEST_F(DropTest, AFailedSaveShowsTheErrorInsteadOfTheNotice)
{
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    QFile blocker(env.root() + QStringLiteral("/not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    library.localRoot = blocker.fileName();
    const QString path = writeFile(QStringLiteral("harbour.png"), encoded(picture(64, 48, Qt::darkCyan), "PNG"));

    ASSERT_EQ(dropOnCanvas(fileData({path}), QPointF(100, 100)), Qt::CopyAction);
    clock().runPending();
    tap(alert(), QStringLiteral("Continue"));
    clock().advance(1.0);

    EXPECT_FALSE(library.currentDocName.has_value());
    AlertControllerBase* error = alert();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->alertTitle->text(), QStringLiteral("Error"));
    EXPECT_EQ(notice(), nullptr);
}

TEST_F(DropTest, PictureDataWithoutAFileAsksToo)
{
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    library.imageName = QStringLiteral("open.jpg");
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/jpeg"), encoded(picture(30, 20, Qt::yellow), "JPEG"));
    ASSERT_EQ(dropOnCanvas(data, QPointF(50, 50)), Qt::CopyAction);
    clock().runPending();
    ASSERT_NE(alert(), nullptr);
    tap(alert(), QStringLiteral("Continue"));
    EXPECT_EQ(library.imageName, QStringLiteral("Untitled"));
    clock().advance(0.2);
    EXPECT_EQ(basePhoto().size(), QSize(30, 20));
}

// Each dropped picture asks on its own, one after another: the next file is
// read only once the alert before it is answered, so a drop of many photos
// never holds them all decoded at once. An unreadable one is skipped.
TEST_F(DropTest, EachDroppedPictureAsksOnItsOwnOneAtATime)
{
    const QString first = writeFile(QStringLiteral("one.png"), encoded(picture(10, 10, Qt::red), "PNG"));
    const QString broken = writeFile(QStringLiteral("broken.png"), QByteArray("not a picture"));
    const QString second = writeFile(QStringLiteral("two.jpg"), encoded(picture(12, 10, Qt::green), "JPEG"));
    ASSERT_EQ(dropOnCanvas(fileData({first, broken, second}), QPointF(50, 50)), Qt::CopyAction);
    const auto runQueued = [this] {
        for (int i = 0; i < 4; ++i)
            clock().runPending();
    };
    runQueued();
    ASSERT_EQ(live<AlertControllerBase>().size(), 1) << "every dropped picture was decoded at once";
    tap(alert(), QStringLiteral("Cancel"));
    clock().advance(3.0);
    EXPECT_TRUE(live<AlertControllerBase>().isEmpty());
    runQueued();
    ASSERT_EQ(live<AlertControllerBase>().size(), 1) << "the next picture is offered once the first is answered";
    tap(alert(), QStringLiteral("Cancel"));
    clock().advance(3.0);
    EXPECT_TRUE(live<AlertControllerBase>().isEmpty());
    runQueued();
    EXPECT_TRUE(live<AlertControllerBase>().isEmpty());
}

TEST_F(DropTest, UnreadableAndOversizedPicturesAreRefusedWithALogLine)
{
    struct Row {
        const char* name;
        QString file;
        QByteArray bytes;
        const char* logLine;
    };
    const Row rows[] = {
        {"an oversized file", QStringLiteral("huge.bmp"), oversizedBmp(), "ERROR loading dropped image "},
        {"a file that is no picture", QStringLiteral("broken.png"), QByteArray("not a picture"),
         "ERROR loading dropped image "},
        {"oversized picture data", QString(), oversizedBmp(), "ERROR loading dropped image data"},
    };
    const QImage before = basePhoto();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        loggedLines().clear();
        QMimeData* data = nullptr;
        QString path;
        if (!row.file.isEmpty()) {
            path = writeFile(row.file, row.bytes);
            data = fileData({path});
        } else {
            data = new QMimeData;
            data->setData(QStringLiteral("image/bmp"), row.bytes);
        }
        ASSERT_EQ(dropOnCanvas(data, QPointF(50, 50)), Qt::CopyAction);
        clock().runAll();
        EXPECT_EQ(alert(), nullptr);
        EXPECT_TRUE(logged(QString::fromLatin1(row.logLine) + path)) << loggedLines().join('\n').toStdString();
        EXPECT_EQ(basePhoto().cacheKey(), before.cacheKey());
    }
}

TEST_F(DropTest, DroppedIdentitiesParseAsStrictDecimals)
{
    struct Row {
        const char* text;
        qint64 id;
    };
    const Row rows[] = {
        {"42", 42},       {"+42", 42},     {"-7", -7}, {"007", 7},  {"4 2", 0},
        {"42abc", 0},     {"", 0},         {"0x2A", 0}, {"4.2", 0}, {"99999999999999999999", 0},
        {"file:///tmp/42.png", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(MainViewController::droppedElementID(QString::fromLatin1(row.text)), row.id);
    }
}
