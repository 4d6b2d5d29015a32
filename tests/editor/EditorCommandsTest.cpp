// The editor's file, edit and export commands: saving over the current
// project and as a new one, copy, paste, the save dialog, exporting an image
// copy and saving to the photo library, with their failures reported.
#include "app/coordinator/CoordinatorFixture.h"

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "model/FakeRenderCore.h"
#include "platform/files/Folders.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "storage/PDLMetadata.h"
#include "widgets/feedback/alerts/AlertActionBase.h"
#include "widgets/feedback/alerts/AlertControllerBase.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"
#include "widgets/feedback/alerts/PDLShareController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace {

class EditorCommandsTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        CoordinatorFixture::SetUp();
        app->mvc = editor.get();
        scopedCore = std::make_unique<ScopedRenderCore>(core);
        OEImageProperties& ip = core.installPhoto(40, 30);
        ip.prompt = QStringLiteral("golden hour");
        editor->imageView->setImage(core.baseImage->originalImage);
        documents = services().folders().documents();
    }
    void TearDown() override
    {
        scopedCore.reset();
        CoordinatorFixture::TearDown();
    }

    // A package in the library that the editor has open.
    QString openProject()
    {
        DocumentManager& library = DocumentManager::sharedDocumentManager();
        const QString name = library.getDocFilename2();
        EXPECT_TRUE(library.createNewObjectWithData2(std::make_shared<PDLData>(QImage(2, 2, QImage::Format_RGB32)),
                                                     std::make_shared<PDLMetadata>(QImage(), QStringLiteral("old")),
                                                     library.getDocURL(name), name));
        return library.getDocURL(name);
    }

    template <typename T>
    QList<T*> live()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return editor->findChildren<T*>();
    }

    AlertControllerBase* alert()
    {
        const auto alerts = live<AlertControllerBase>();
        return alerts.isEmpty() ? nullptr : alerts.last();
    }

    void tap(AlertControllerBase* dialog, const QString& title)
    {
        for (AlertActionBase* action : dialog->findChildren<AlertActionBase*>()) {
            if (action->text() == title) {
                action->click();
                return;
            }
        }
        ADD_FAILURE() << "no action " << title.toStdString();
    }

    QStringList actionTitles(AlertControllerBase* dialog)
    {
        QStringList titles;
        for (QWidget* item : dialog->arrangedSubviews())
            if (auto* action = qobject_cast<AlertActionBase*>(item))
                titles.append(action->text());
        return titles;
    }

    FakeRenderCore core;
    std::unique_ptr<ScopedRenderCore> scopedCore;
    QString documents;
};

QString promptOf(const QString& package)
{
    PDLDocument document(package);
    if (!document.open() || !document.metadata())
        return QStringLiteral("<none>");
    return document.metadata()->prompt;
}

} // namespace

TEST_F(EditorCommandsTest, SaveWritesOverTheCurrentProjectThenOpensTheSaveDialog)
{
    const QString package = openProject();
    ElementState step;
    step.id = QUuid::createUuid();
    ElementStore::shared().update(step, false, StateChangeType::elementAdd);

    editor->onSave();
    EXPECT_EQ(promptOf(package), QStringLiteral("golden hour"));
    EXPECT_TRUE(ElementStore::shared().undoStack.isEmpty());
    EXPECT_EQ(SessionManager::shared().projectFilename, QFileInfo(package).fileName());
    {
        PDLDocument document(package);
        ASSERT_TRUE(document.open());
        EXPECT_EQ(document.metadata()->thumbnail.width(), 300);
        EXPECT_EQ(document.data()->photo.size(), QSize(40, 30));
        ASSERT_TRUE(document.data()->ipData.has_value());
    }
    AlertControllerBase* dialog = alert();
    ASSERT_NE(qobject_cast<PDLShareController*>(dialog), nullptr);
    EXPECT_EQ(actionTitles(dialog), (QStringList{"EXPORT PHOTO", "SAVE TO PHOTOS APP", "COPY TO CLIPBOARD", "CANCEL"}));
    KestruneManager::shared().menuState = MenuState::popupMode;
    tap(dialog, QStringLiteral("CANCEL"));
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
}

TEST_F(EditorCommandsTest, AFailedSaveIsReportedAndStopsTheCommand)
{
    const QString package = openProject();
    QDir(package).removeRecursively();  // the package vanished from disk and list
    DocumentManager::sharedDocumentManager().objects.clear();

    editor->onSave();
    AlertControllerBase* report = alert();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(qobject_cast<PDLShareController*>(report), nullptr);
    EXPECT_EQ(report->alertTitle->text(), QStringLiteral("Error"));
    EXPECT_FALSE(QFileInfo::exists(package));
}

// The opening picture belongs to no project: Save makes one of it once it
// holds work (grading, a layer, a mask), and nothing while it is untouched;
// the save dialog opens either way.
TEST_F(EditorCommandsTest, SaveWithoutAProjectMakesOneOfWorkOnly)
{
    struct Case {
        const char* name;
        std::function<void()> edit;
        bool makesProject;
    };
    const std::vector<Case> cases = {
        {"untouched", [] {}, false},
        {"graded", [&] { core.baseImage->ip->contrast = 1.4f; }, true},
        {"with a layer",
         [&] {
             auto* layer = new ElementView(new CanvasImageView(QImage(6, 4, QImage::Format_ARGB32)), 1);
             editor->imageView->addSubview(layer);
         },
         true},
        {"with a sky mask",
         [&] {
             core.mask = QImage(40, 30, QImage::Format_Grayscale8);
             core.mask.fill(255);
         },
         true},
    };
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        core.installPhoto(40, 30);
        editor->imageView->setImage(core.baseImage->originalImage);
        for (ElementView* layer : editor->elementViews())
            layer->removeFromSuperview();
        core.mask = QImage();
        library.currentDocName.reset();
        SessionManager::shared().image = QImage();
        SessionManager::shared().projectFilename.reset();
        for (const QString& package : QDir(documents).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(documents + QLatin1Char('/') + package).removeRecursively();
        row.edit();

        editor->onSave();
        clock().runAll();
        const QStringList packages = QDir(documents).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_EQ(packages.size(), row.makesProject ? 1 : 0);
        EXPECT_EQ(library.currentDocName.has_value(), row.makesProject);
        EXPECT_EQ(SessionManager::shared().projectFilename, library.currentDocName);
        // A restart shows the project the picture became.
        EXPECT_EQ(SessionManager::shared().image.isNull(), !row.makesProject);
        AlertControllerBase* dialog = alert();
        ASSERT_NE(qobject_cast<PDLShareController*>(dialog), nullptr);
        tap(dialog, QStringLiteral("CANCEL"));
    }
}

TEST_F(EditorCommandsTest, SaveAsNewMakesTheNameCurrentOnlyOnceWritten)
{
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    ASSERT_EQ(editor->saveNewProject(), MainViewController::SaveResult::saved);
    ASSERT_TRUE(library.currentDocName.has_value());
    const QString package = library.getDocURL(*library.currentDocName);
    EXPECT_TRUE(QFileInfo(package).isDir());
    EXPECT_EQ(promptOf(package), QString());  // a new project carries no prompt yet
    EXPECT_EQ(SessionManager::shared().projectFilename, library.currentDocName);

    // A folder that cannot hold packages: the write fails, the name stays.
    const QString previous = *library.currentDocName;
    QFile blocker(env.root() + QStringLiteral("/not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    library.localRoot = blocker.fileName();
    EXPECT_EQ(editor->saveNewProject(), MainViewController::SaveResult::failed);
    EXPECT_EQ(library.currentDocName, previous);
    EXPECT_EQ(SessionManager::shared().projectFilename, previous);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->alertTitle->text(), QStringLiteral("Error"));
}

TEST_F(EditorCommandsTest, CopyPutsTheShownImageOnThePasteboardAsPng)
{
    editor->onEditCopy();
    const QByteArray png = platform::ui::Pasteboard::general().data(QStringLiteral("public.png"));
    ASSERT_FALSE(png.isEmpty());
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    QImage copied;
    ASSERT_TRUE(copied.loadFromData(png, "PNG"));
    EXPECT_EQ(copied.size(), QSize(40, 30));
    clock().runPending();
    PDLProgressHUD* toast = PDLProgressHUD::hudForView(editor.get());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->label->text(), QStringLiteral("Copied to Clipboard"));
}

TEST_F(EditorCommandsTest, PasteAsksFirstAndCancelChangesNothing)
{
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    library.imageName = QStringLiteral("beach.jpeg");
    QImage pasted(12, 8, QImage::Format_RGB32);
    pasted.fill(Qt::yellow);

    // Text only: nothing happens.
    platform::ui::Pasteboard::general().setString(QStringLiteral("words"));
    editor->onEditPaste();
    clock().runAll();
    EXPECT_EQ(alert(), nullptr);

    platform::ui::Pasteboard::general().setImage(pasted);
    editor->onEditPaste();
    clock().runPending();
    AlertControllerBase* ask = alert();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->alertTitle->text(), QStringLiteral("PASTE"));
    EXPECT_EQ(ask->alertDescription->text(), QStringLiteral("Create New Project?"));
    EXPECT_EQ(actionTitles(ask), (QStringList{"Continue", "Cancel"}));
    tap(ask, QStringLiteral("Cancel"));
    clock().runAll();
    EXPECT_EQ(library.imageName, QStringLiteral("beach.jpeg"));
    EXPECT_EQ(editor->imageView->image().size(), QSize(40, 30));
}

TEST_F(EditorCommandsTest, PasteContinueStartsANewProjectFromThePastedImage)
{
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    QImage pasted(12, 8, QImage::Format_RGB32);
    pasted.fill(Qt::yellow);
    platform::ui::Pasteboard::general().setImage(pasted);
    editor->onEditPaste();
    clock().runPending();
    tap(alert(), QStringLiteral("Continue"));
    EXPECT_EQ(library.imageName, QStringLiteral("Untitled"));
    clock().advance(0.2);
    EXPECT_EQ(editor->imageView->image().size(), QSize(12, 8));
    PDLProgressHUD* toast = PDLProgressHUD::hudForView(editor.get());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->label->text(), QStringLiteral("New Project Created"));
    EXPECT_FALSE(library.currentDocName.has_value());
    clock().advance(0.3);
    EXPECT_TRUE(library.currentDocName.has_value());
}

TEST_F(EditorCommandsTest, ExportImageCopyNamesAndEndings)
{
    struct Row {
        const char* name;
        std::optional<QString> imageName;
        qint64 format;
        bool pick;
        QString expected;
    };
    const Row rows[] = {
        {"png picked", QStringLiteral("beach.jpeg"), 2, true, QStringLiteral("beach_copy.png")},
        {"jpeg cancelled", QStringLiteral("beach.jpeg"), 1, false, QStringLiteral("beach_copy.jpg")},
        {"no name", std::nullopt, 2, false, QStringLiteral("Untitled.png")},
        {"path in the name", QStringLiteral("../../elsewhere/evil.png"), 2, false, QStringLiteral("evil_copy.png")},
        {"no extension", QStringLiteral("scan"), 0, false, QStringLiteral("scan_copy.jpg")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DocumentManager::sharedDocumentManager().imageName = row.imageName;
        SessionManager::shared().defaultImageFormat = row.format;
        const int before = picker->requests().size();
        editor->onExportImage();
        EXPECT_EQ(KestruneManager::shared().menuState, MenuState::popupMode);
        clock().runPending();
        ASSERT_EQ(picker->requests().size(), before + 1);
        const QString source = picker->requests().last().sourcePath;
        EXPECT_EQ(source, QDir(documents).filePath(row.expected));
        ASSERT_TRUE(QFileInfo::exists(source));
        QImage written;
        EXPECT_TRUE(written.load(source));
        if (row.pick) {
            picker->respond(env.root() + QStringLiteral("/out.png"));
            clock().runPending();
            EXPECT_FALSE(QFileInfo::exists(source));
            ASSERT_TRUE(editor->hud2);
            EXPECT_EQ(editor->hud2->label->text(), QStringLiteral("Photo Saved"));
            EXPECT_EQ(KestruneManager::shared().menuState, MenuState::popupMode);
            clock().advance(1.5);
            EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
        } else {
            picker->respond(std::nullopt);
            clock().runPending();
            EXPECT_TRUE(QFileInfo::exists(source));  // a cancelled export leaves its file
            EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
            if (editor->hud2) {
                EXPECT_NE(editor->hud2->label->text(), QStringLiteral("Photo Saved"));
            }
        }
        clock().runAll();
    }
}

TEST_F(EditorCommandsTest, AFailedImageWriteSaysSo)
{
    DocumentManager::sharedDocumentManager().imageName = QStringLiteral("beach.jpeg");
    QDir().mkpath(QDir(documents).filePath(QStringLiteral("beach_copy.png/inside")));  // a folder in the way
    SessionManager::shared().defaultImageFormat = 2;
    editor->saveImageCopy(editor->imageView->image());
    clock().runPending();
    EXPECT_TRUE(picker->requests().isEmpty());
    ASSERT_TRUE(editor->hud2);
    EXPECT_EQ(editor->hud2->label->text(), QStringLiteral("Export Failed"));
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
    clock().runAll();

    // Written, but the copy to the place the user chose fails: not a cancel.
    QDir(QDir(documents).filePath(QStringLiteral("beach_copy.png"))).removeRecursively();
    editor->saveImageCopy(editor->imageView->image());
    clock().runPending();
    ASSERT_EQ(picker->requests().size(), 1);
    const QString source = picker->requests()[0].sourcePath;
    picker->respondWithCopyFailure(env.root() + QStringLiteral("/full/beach_copy.png"));
    clock().runPending();
    ASSERT_TRUE(editor->hud2);
    EXPECT_EQ(editor->hud2->label->text(), QStringLiteral("Export Failed"));
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
    EXPECT_TRUE(QFileInfo::exists(source)); // the written copy stays, as after a cancel
}

TEST_F(EditorCommandsTest, PhotoLibraryStates)
{
    using Status = platform::PhotoAuthorizationStatus;
    const Status refused[] = {Status::denied, Status::restricted, Status::limited};
    for (Status status : refused) {
        SCOPED_TRACE(int(status));
        platform::PhotoLibrary::shared().setAuthorizationStatus(status);
        editor->savePhotoToLibrary(editor->imageView->image());
        clock().runAll();
        AlertControllerBase* permission = alert();
        ASSERT_NE(permission, nullptr);
        EXPECT_EQ(permission->alertDescription->text(),
                  QStringLiteral("To give permissions tap on 'Change Settings' button"));
        EXPECT_EQ(actionTitles(permission), (QStringList{"Cancel", "Change Settings"}));
        tap(permission, QStringLiteral("Cancel"));
        clock().runAll();
        EXPECT_TRUE(platform::PhotoLibrary::shared().assets().isEmpty());
    }

    // Not asked yet: the request is granted and the picture is saved.
    platform::PhotoLibrary::shared().setAuthorizationStatus(Status::notDetermined);
    KestruneManager::shared().menuState = MenuState::popupMode;
    editor->savePhotoToLibrary(editor->imageView->image());
    clock().runPending();
    const auto assets = platform::PhotoLibrary::shared().assets();
    ASSERT_EQ(assets.size(), 1);
    QImage saved;
    EXPECT_TRUE(saved.load(QDir(platform::PhotoLibrary::shared().folder()).filePath(assets[0].fileName)));
    EXPECT_EQ(saved.size(), QSize(40, 30));
    ASSERT_TRUE(editor->hud2);
    // The confirmation names the folder the picture went to.
    EXPECT_EQ(editor->hud2->label->text(),
              QStringLiteral("Photo saved to ") + QDir::toNativeSeparators(platform::PhotoLibrary::shared().folder()));
    clock().advance(1.5);
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
}

TEST_F(EditorCommandsTest, ExportProjectPackage)
{
    editor->onExportProject();  // no current project: nothing
    clock().runAll();
    EXPECT_TRUE(picker->requests().isEmpty());

    const QString package = openProject();
    editor->onSaveAs();
    clock().runPending();
    ASSERT_EQ(picker->requests().size(), 1);
    EXPECT_EQ(picker->requests()[0].sourcePath, package);
    picker->respond(env.root() + QStringLiteral("/exported.vlm"));
    clock().runPending();
    ASSERT_TRUE(editor->hud2);
    EXPECT_EQ(editor->hud2->label->text(), QStringLiteral("Project Saved"));
    KestruneManager::shared().menuState = MenuState::popupMode;
    clock().advance(1.75);
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);

    // A cancelled (or failed) export never says "Project Saved".
    editor->onExportProject();
    clock().runPending();
    picker->respond(std::nullopt);
    clock().runPending();
    ASSERT_TRUE(editor->hud2);
    EXPECT_EQ(editor->hud2->label->text(), QStringLiteral("Saving..."));
    clock().runAll();

    // A copy that fails at the chosen place says so.
    KestruneManager::shared().menuState = MenuState::popupMode;
    editor->onExportProject();
    clock().runPending();
    picker->respondWithCopyFailure(env.root() + QStringLiteral("/full/exported.vlm"));
    clock().runPending();
    ASSERT_TRUE(editor->hud2);
    EXPECT_EQ(editor->hud2->label->text(), QStringLiteral("Export Failed"));
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
}

TEST_F(EditorCommandsTest, ImagePickerIgnoresPackagesAndOpensImages)
{
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    editor->onFileOpen();
    clock().runPending();
    picker->respond(env.root() + QStringLiteral("/some.vlm"));
    clock().runAll();
    EXPECT_EQ(editor->imageView->image().size(), QSize(40, 30));

    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString path = env.root() + QStringLiteral("/holiday.png");
    ASSERT_TRUE(picture.save(path));
    KestruneManager::shared().menuState = MenuState::popupMode;
    editor->onFileNew();
    clock().runPending();
    picker->respond(path);
    clock().runPending();
    EXPECT_EQ(library.imageName, QStringLiteral("holiday.png"));
    EXPECT_EQ(editor->imageView->image().size(), QSize(20, 10));
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
}
