// What the classic projects browser tests share: fresh shared stores over the
// test's folders, a started project library, packages written on disk with
// their thumbnail, photo and prompt, recorded presentations and sheets, a
// scripted file picker, an in-memory pasteboard, and the browser shown in a
// window of its own.
#pragma once

#include "ai/image/KestruneUser.h"
#include "ai/image/ProjectDelegate.h"
#include "app/KestruneManager.h"
#include "browse/home/ProjectsViewController.h"
#include "model/OEImageProperties.h"
#include "platform/files/Folders.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FilePicker.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ScriptedFilePicker.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "storage/PDLEntry.h"
#include "storage/PDLMetadata.h"
#include "support/TestEnvironment.h"
#include "widgets/controls/CollectionViewLayout.h"
#include "widgets/feedback/alerts/AlertActionBase.h"
#include "widgets/feedback/alerts/QuellAlertController.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <optional>

namespace classic_browser_test {

// The owner of the browser, recording what it is asked.
class RecordingOwner : public ProjectDelegate {
public:
    // Each call is logged as its method name, with what was passed after a colon where a test
    // needs it, so a 64 by 48 image reads "createVideo:64x48". Tests compare these strings whole.
    void closeBrowser() override { calls << QStringLiteral("closeBrowser"); }
    void recreateImage(const QString& prompt) override { calls << QStringLiteral("recreateImage:") + prompt; }
    void editProject(const std::shared_ptr<PDLEntry>&) override { calls << QStringLiteral("editProject"); }
    void createVideo(const QImage& image) override
    {
        calls << QStringLiteral("createVideo:%1x%2").arg(image.width()).arg(image.height());
    }
    QStringList calls;
};

// The default size is the one writePackage gives thumbnails, while its photos are 300 by 200, so a
// test can tell from an image's size which of the two it was handed.
inline QImage picture(QColor colour, int w = 120, int h = 80)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class ClassicBrowserTest : public testing_support::ServicesTest {
protected:
    // The overrides and recorders are in place before the library starts and before a browser
    // exists, so nothing a test does reaches the real pasteboard or a real file dialog.
    void SetUp() override
    {
        resetSingletons();
        platform::ui::Pasteboard::setGeneralBackend(platform::ui::makeInMemoryPasteboardBackend());
        picker = std::make_shared<platform::ui::ScriptedFilePicker>();
        platform::ui::FilePicker::setOverride(picker);
        // Passing false records the screens without the real showing that the end-to-end test asks
        // for with true.
        presentations = std::make_unique<platform::ui::PresentationRecorder>(false);
        sheets = std::make_unique<platform::ui::ActionSheetRecorder>();
        // A test may emplace another idiom later; emplace destroys the tablet override before it
        // builds the new one, so the two never overlap.
        idiom.emplace(platform::ui::DeviceIdiom::pad);
        documents = services().folders().documents();
        // The folder has to exist before the library is started over it. The call also succeeds
        // when the folder is already there.
        QDir().mkpath(documents);
        DocumentManager::sharedDocumentManager().initDocumentManager();
        clock().runAll();
    }

    void TearDown() override
    {
        // The browser goes first, while the recorders, the overrides and the library it uses are
        // still alive.
        browser.reset();
        clock().runAll();
        // Objects given to deleteLater wait for an event loop that a test does not run, so their
        // deletion is forced here, before the shared stores are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sheets.reset();
        presentations.reset();
        idiom.reset();
        platform::ui::FilePicker::setOverride(nullptr);
        platform::ui::Pasteboard::setGeneralBackend(nullptr);
        resetSingletons();
    }

    // Runs at both ends of a test, so rows and settings in the process-wide stores neither arrive
    // from an earlier test nor leak into a later one.
    static void resetSingletons()
    {
        KestruneManager::resetShared();
        DocumentManager::resetShared();
        KestruneUser::resetShared();
    }

    DocumentManager& library() { return DocumentManager::sharedDocumentManager(); }

    // Writes a package straight into the Documents folder: a photo (unless
    // `withPhoto` is false), a thumbnail of `colour`, the prompt in its image
    // properties, modified `age` hours before a fixed time. Listed at the
    // next refresh of the library.
    QString writePackage(const QString& name, const QString& prompt, QColor colour, int age,
                         bool withPhoto = true, const QString& folder = {})
    {
        const QString path = QDir(folder.isEmpty() ? documents : folder).filePath(name);
        // A null image stands for the missing photo. The thumbnail and prompt are still written
        // below, so such a project is listed like the others.
        auto data = std::make_shared<PDLData>(withPhoto ? picture(colour, 300, 200) : QImage());
        OEImageProperties properties;
        properties.prompt = prompt;
        data->ipData = properties.toBinaryPlist();
        PDLDocument document(path);
        document.setData(data);
        document.setMetadata(std::make_shared<PDLMetadata>(picture(colour), prompt));
        // A non-fatal check, because the fatal ones return without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(document.save(PDLDocument::SaveOperation::forCreating));
        timespec times[2];
        // Set after the save, which would otherwise leave the current time. Age 1 gives
        // 1,799,996,400 and age 2 gives 1,799,992,800, so a greater age is listed further down.
        times[0].tv_sec = times[1].tv_sec = 1'800'000'000 - age * 3600;
        times[0].tv_nsec = times[1].tv_nsec = 0;
        EXPECT_EQ(::utimensat(AT_FDCWD, path.toLocal8Bit().constData(), times, 0), 0);
        return path;
    }

    // The refresh finishes through the clock's queue, so the new rows can be relied on only after
    // it has run.
    void relist()
    {
        library().refresh();
        clock().runAll();
    }

    // Only `delegate` is set; a test of the window button must supply the kestruneDelegate itself.
    // The reference stays valid until TearDown.
    ProjectsViewController& showBrowser(int width = 1500, int height = 1200)
    {
        browser = std::make_unique<ProjectsViewController>();
        browser->delegate = &owner;
        browser->resize(width, height);
        browser->show();
        clock().runAll();
        return *browser;
    }

    // The frame of item `item` in the collection view's viewport.
    QRectF itemFrame(int item) const
    {
        const auto attributes =
            browser->collectionView->collectionViewLayout()->layoutAttributesForItemAtIndexPath({0, item});
        // An item without layout attributes gives an empty rectangle, whose centre is (0, 0):
        // clickItem would then press the viewport's corner.
        if (!attributes)
            return {};
        // Layout frames are in content coordinates. With the grid scrolled down by 100, a frame at
        // 471 appears at 371 in the viewport.
        return attributes->frame.translated(-browser->collectionView->contentOffset());
    }

    void clickItem(int item)
    {
        QTest::mouseClick(browser->collectionView->viewport(), Qt::LeftButton, {}, itemFrame(item).center().toPoint());
        clock().runAll();
    }

    // A dismissed alert can remain a child of the browser for a while, so those on their way out
    // are left out; otherwise a follow-up dialog would count as two.
    QList<QuellAlertController*> alerts() const
    {
        QList<QuellAlertController*> found;
        for (auto* alert : browser->findChildren<QuellAlertController*>())
            if (alert->isPresented() && !alert->isBeingDismissed())
                found << alert;
        return found;
    }

    static QStringList actionTitles(AlertControllerBase* alert)
    {
        QStringList titles;
        for (QWidget* item : alert->arrangedSubviews())
            if (auto* action = qobject_cast<AlertActionBase*>(item))
                titles << action->text();
        return titles;
    }

    // Stops at the first match, since the click may dismiss the alert being walked. A missing
    // title fails the test without ending it.
    static void tapAction(AlertControllerBase* alert, const QString& title)
    {
        for (QWidget* item : alert->arrangedSubviews())
            if (auto* action = qobject_cast<AlertActionBase*>(item); action && action->text() == title) {
                action->click();
                return;
            }
        ADD_FAILURE() << "no action " << title.toStdString();
    }

    // Reads the browser's rows, not its cells, so it shows a change even before the grid has been
    // reloaded.
    QStringList shownFileNames() const
    {
        QStringList names;
        for (const auto& row : browser->objects)
            names << row->fileName();
        return names;
    }

    QString documents;
    // Declared before the browser, which holds a plain pointer to it, and therefore destroyed
    // after it.
    RecordingOwner owner;
    // Shared with the override, so a test can queue answers and read requests while the browser
    // uses the same picker.
    std::shared_ptr<platform::ui::ScriptedFilePicker> picker;
    std::unique_ptr<platform::ui::PresentationRecorder> presentations;
    std::unique_ptr<platform::ui::ActionSheetRecorder> sheets;
    std::optional<platform::ui::ScopedIdiomOverride> idiom;
    std::unique_ptr<ProjectsViewController> browser;
};

} // namespace classic_browser_test
