// Pictures a user brings in from files on disk, against the fake backend on
// 127.0.0.1: each picker's Files tab and its file dialog (the real one, typed
// into), Replace through the mask editor (the whole square shows after Done
// and the square goes out at 1024 × 1024), Video Effects' image well, and the
// video queue, whose failed item says why and is made again by its Retry and
// whose list shows several rows on either screen; the Files tab's context
// menu is as dark as the screens.
#include "journeys/BackendJourney.h"

#include "ai/edit/ImageEditScreen.h"
#include "ai/image/KestruneImageView.h"
#include "ai/screens/CreateVideoView.h"
#include "ai/screens/VideoQueueView.h"
#include "ai/screens/VideoQueueViewWidgets.h"
#include "media/ImportImageButton.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>

namespace journey {
namespace {

class PicturesFromFilesJourney : public BackendJourney {
protected:
    // A photo the user keeps in a folder of their own: a blue field with a
    // yellow patch in its middle, 1200 × 800.
    QString photoOnDisk(const QString& name) { return BackendJourney::photoOnDisk(name, field, QColor(230, 180, 40)); }

    // Create › Video Queue… from the editor: the queue screen on top, or none.
    VideoQueueView* openVideoQueue()
    {
        openEditor();
        chooseMenu(QStringLiteral("Create"), QStringLiteral("Video Queue\u2026"));
        settle(1.0);
        EXPECT_EQ(topmostScreen().toStdString(), "VideoQueueViewHost");
        QWidget* top = platform::ui::Presenter::topmostPresented(&window());
        return top ? top->findChild<VideoQueueView*>() : nullptr;
    }

    // Whether `colour` is within a few steps of `expected` in each channel.
    static bool near(QColor colour, QColor expected)
    {
        return std::abs(colour.red() - expected.red()) < 20 && std::abs(colour.green() - expected.green()) < 20
            && std::abs(colour.blue() - expected.blue()) < 20;
    }

    const QColor field{40, 90, 160};
};

TEST_F(PicturesFromFilesJourney, ReplaceShowsTheWholeSquareAfterTheMaskEditorAndSendsIt1024Square)
{
    const QString photo = photoOnDisk(QStringLiteral("harbour.png"));
    openEditor();
    openClassicHome();
    scrollTo(QStringLiteral("REPLACE"));
    click(QStringLiteral("REPLACE"));
    settle(1.0);
    ASSERT_EQ(topmostScreen().toStdString(), "KestruneReplace");
    auto* screen = qobject_cast<ImageEditScreen*>(platform::ui::Presenter::topmostPresented(&window()));
    ASSERT_NE(screen, nullptr);

    scrollTo(QStringLiteral("Import Picture"));
    click(QStringLiteral("Import Picture"));
    settle(1.0);
    pickFile(photo);
    ASSERT_EQ(topmostScreen().toStdString(), "KestruneReplace") << "the picker did not close";
    ASSERT_TRUE(screen->imageLoaded) << "the picked file did not arrive";

    scrollTo(QStringLiteral("EDIT MASK"));
    clickButton(QStringLiteral("EDIT MASK"));
    settle(1.0);
    ASSERT_EQ(topmostScreen().toStdString(), "KestruneImageEdit");
    QWidget* canvas = maskEditorCanvasToErase();
    ASSERT_NE(canvas, nullptr) << "the mask editor shows no canvas";
    const QRect area = rectInWindow(canvas);
    // A short stroke in the middle (the patch), clear of the field at the sides.
    drag(area.center() - QPoint(area.height() / 10, 0), area.center() + QPoint(area.height() / 10, 0));
    clickButton(QStringLiteral("Done"));
    settle(1.0);
    ASSERT_EQ(topmostScreen().toStdString(), "KestruneReplace") << "the mask editor did not close";

    // The picture fills its square again: the field at both sides of the
    // middle row, not a small copy in the top left corner.
    scrollTo(QStringLiteral("EDIT MASK"));
    const QImage shown = screen->imageView->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    for (double x : {0.08, 0.92}) {
        const QColor seen = shown.pixelColor(int(x * shown.width()), shown.height() / 2);
        EXPECT_TRUE(near(seen, field)) << "at " << x << " across the middle row the picture shows " << seen.red() << ","
                                       << seen.green() << "," << seen.blue();
    }

    clickPromptAndType(QStringLiteral("a lighthouse on the pier"));
    scrollTo(QStringLiteral("REPLACE"));
    clickButton(QStringLiteral("REPLACE"));
    ASSERT_TRUE(settleUntil([&] { return topmostScreen() == QStringLiteral("KestruneImageView"); }))
        << "no result (on top: " << topmostScreen().toStdString() << ")";
    EXPECT_EQ(backend.requestCount(QStringLiteral("get_image_edit_openai")), 1);
    // The service paints on what it was sent, so its answer has the size sent.
    auto* result = qobject_cast<KestruneImageView*>(platform::ui::Presenter::topmostPresented(&window()));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->image.size(), QSize(1024, 1024));
}

TEST_F(PicturesFromFilesJourney, VideoEffectsTakesItsPictureFromAFile)
{
    const QString photo = photoOnDisk(QStringLiteral("meadow.png"));
    openEditor();
    chooseMenu(QStringLiteral("Create"), QStringLiteral("Video Effects\u2026"));
    settle(1.0);
    ASSERT_EQ(topmostScreen().toStdString(), "CreateVideoViewHost");
    auto* screen = platform::ui::Presenter::topmostPresented(&window())->findChild<CreateVideoView*>();
    ASSERT_NE(screen, nullptr);
    scrollTo(QStringLiteral("Import an image"));
    click(QStringLiteral("Import an image"));
    settle(1.0);
    ASSERT_NE(topmostScreen(), QStringLiteral("CreateVideoViewHost")) << "the well opened no picker";
    pickFile(photo);
    ASSERT_EQ(topmostScreen().toStdString(), "CreateVideoViewHost") << "the picker did not close";
    ASSERT_FALSE(screen->frameButtons.isEmpty());
    const QImage brought = screen->frameButtons.first()->importedImage();
    ASSERT_EQ(brought.size(), QSize(1024, 683));
    EXPECT_TRUE(near(brought.pixelColor(20, 20), field));
}

TEST_F(PicturesFromFilesJourney, AFailedQueueItemSaysWhyAndItsRetryRunsItAgain)
{
    const QString photo = photoOnDisk(QStringLiteral("dunes.png"));
    backend.failName(QStringLiteral("create_video_pixverse_replicate"));
    VideoQueueView* queue = openVideoQueue();
    ASSERT_NE(queue, nullptr);
    clickButton(QStringLiteral("+ Add Images"));
    settle(1.0);
    pickFile(photo);
    ASSERT_TRUE(settleUntil([&] { return queue->rows().size() == 1; }, 10)) << "the picked file joined no queue";
    ASSERT_EQ(topmostScreen().toStdString(), "VideoQueueViewHost") << "the picker did not close";

    clickButton(QStringLiteral("Start Processing"));
    ASSERT_TRUE(settleUntil([&] {
        return !queue->rows().isEmpty() && queue->rows().first()->status() == ProcessingStatus::failed;
    })) << "the failing service did not fail the item";
    VideoQueueRow* row = queue->rows().first();
    ASSERT_NE(row->reasonLabel(), nullptr) << "the failed row gives no reason";
    EXPECT_TRUE(findReachable(row->reasonLabel()->text()) != nullptr) << "the reason cannot be seen";
    EXPECT_TRUE(row->reasonLabel()->text().startsWith(QStringLiteral("The video service failed")))
        << row->reasonLabel()->text().toStdString();

    clickButton(QStringLiteral("Retry"));
    ASSERT_TRUE(settleUntil([&] {
        return backend.requestCount(QStringLiteral("create_video_pixverse_replicate")) == 2;
    })) << "Retry sent nothing";
    ASSERT_TRUE(settleUntil(
        [&] { return !queue->rows().isEmpty() && queue->rows().first()->status() == ProcessingStatus::failed; }));
    EXPECT_NE(queue->rows().first()->retryButton(), nullptr) << "a second failure can be retried too";
}

} // namespace
} // namespace journey

namespace journey {
namespace {

TEST_F(PicturesFromFilesJourney, TheVideoQueueShowsSeveralRowsOfPicturesBroughtFromFiles)
{
    QStringList photos;
    for (const char* name : {"cove.png", "ridge.png", "delta.png", "glade.png"})
        photos.append(photoOnDisk(QString::fromLatin1(name)));
    VideoQueueView* queue = openVideoQueue();
    ASSERT_NE(queue, nullptr);
    for (const QString& photo : std::as_const(photos)) {
        const qsizetype before = queue->rows().size();
        clickButton(QStringLiteral("+ Add Images"));
        settle(1.0);
        pickFile(photo);
        ASSERT_TRUE(settleUntil([&] { return queue->rows().size() == before + 1; }, 10))
            << photo.toStdString() << " joined no queue";
    }
    // Whole rows in the list that a click reaches.
    QWidget* list = queue->list()->viewport();
    const QRect shown = rectInWindow(list).intersected(window().rect());
    int whole = 0;
    for (VideoQueueRow* row : queue->rows()) {
        const QRect area(row->mapTo(&window(), QPoint(0, 0)), row->size());
        QWidget* at = window().childAt(area.center());
        whole += shown.contains(area) && at && (at == row || row->isAncestorOf(at));
    }
    EXPECT_GE(whole, 3) << "the list shows " << shown.height() << " points";
    // And every control still reachable.
    for (const char* control : {"+ Add Images", "Start Processing", "Cancel Process", "Clear Queue", "Remove All"})
        EXPECT_NE(findReachable(QString::fromLatin1(control)), nullptr) << control;
}

TEST_F(PicturesFromFilesJourney, TheFileNameFieldsContextMenuIsDark)
{
    ASSERT_NE(openVideoQueue(), nullptr);
    clickButton(QStringLiteral("+ Add Images"));
    settle(1.0);
    QLineEdit* name = openFilesTab();
    ASSERT_NE(name, nullptr) << "the Files tab shows no file dialog";
    ASSERT_TRUE(name->isVisible());
    QTest::mouseClick(window().windowHandle(), Qt::RightButton, Qt::NoModifier,
                      name->mapTo(&window(), name->rect().center()));
    settle(0.5);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "a right click on the field showed no menu";
    const QImage picture = menu->grab().toImage();
    qint64 sum = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            sum += picture.pixelColor(x, y).lightness();
    const int lightness = int(sum / std::max<qint64>(1, qint64(picture.width()) * picture.height()));
    QTest::keyClick(menu, Qt::Key_Escape);
    settle(0.5);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Escape left the menu open";
    EXPECT_LT(lightness, 90) << "the menu is light";
}

} // namespace
} // namespace journey
