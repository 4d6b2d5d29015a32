// The before/after viewer as the upscale screen presents it: the toggle
// between the upscaled and the original picture (share and backdrop stay on
// the upscaled one), no toggle without an original, the prompt bubble (hidden
// without a prompt; 20 lines, one line on a click; Copy from its menu), the
// zoomable picture, and Close hiding the picture before the viewer goes.
#include "ViewerFixture.h"

#include "ai/image/ResultViewerParts.h"
#include "ai/image/UpscaleImageHost.h"
#include "ai/image/UpscaleImageView.h"
#include "platform/ui/ShareSheet.h"
#include "widgets/controls/ZoomableModifier.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace viewer_test;
using result_viewer::PromptBubble;

namespace {

// Opens the bubble's context menu and chooses the entry titled `title`.
// Answers the titles the menu offered.
QStringList chooseFromContextMenu(QWidget* widget, const QString& title)
{
    QStringList offered;
    // The menu is expected to hold up sendEvent until it closes, so the code that picks from it is
    // queued first and runs from the menu's own event loop.
    QTimer::singleShot(0, widget, [&offered, title] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without an open menu the list stays empty, and the caller's comparison fails instead of
        // the test crashing.
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            offered << action->text();
            if (action->text() == title)
                action->trigger();
        }
        // Closes the menu even when no title matched, since otherwise sendEvent would keep
        // waiting.
        menu->close();
    });
    // The event needs the same point twice, in the widget's own coordinates and in those of the
    // screen.
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    return offered;
}

} // namespace

class UpscaleViewerTest : public ViewerTest {
protected:
    // Passing nullopt as `before` opens the viewer without an original picture.
    UpscaleImageView& open(const QString& prompt, std::optional<QImage> before)
    {
        host = new UpscaleImageHost(upscaled, prompt, std::move(before));
        present(host);
        EXPECT_TRUE(host->view() && host->view()->isVisible());
        return *host->view();
    }

    // Both pictures are upright with the same proportions but share no colour, so a mix-up shows
    // in a plain comparison.
    const QImage upscaled = picture(400, 600, QColor(200, 40, 40), QColor(40, 40, 200));
    const QImage original = picture(200, 300, QColor(20, 160, 20), QColor(220, 220, 20));
    QPointer<UpscaleImageHost> host;
};

TEST_F(UpscaleViewerTest, TheToggleSwitchesThePictureButShareStaysOnTheUpscaledOne)
{
    UpscaleImageView& view = open(QString(), original);
    QPushButton* toggle = view.toggleButton();
    ASSERT_TRUE(toggle);
    // The text names the picture now on show, not the one a click would lead to.
    EXPECT_EQ(toggle->text(), QStringLiteral("Upscaled"));
    EXPECT_EQ(view.pictureView()->picture(), upscaled);

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(view.showPrevious);
    EXPECT_EQ(toggle->text(), QStringLiteral("Original"));
    EXPECT_EQ(view.pictureView()->picture(), original);

    // Share is pressed while the original is showing. With the upscaled picture on screen, the
    // test could not tell which of the two is handed over.
    QTest::mouseClick(view.shareButton(), Qt::LeftButton);
    clock().runAll();
    ASSERT_FALSE(recorder->presentations.isEmpty());
    // The viewer's own presentation goes through the same presenter, so the last record is the one
    // to look at, and the cast confirms that it is a share sheet.
    auto* sheet = qobject_cast<platform::ui::ShareSheet*>(recorder->presentations.last().screen.data());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->item().image, upscaled);
    EXPECT_EQ(sheet->item().previewTitle, QStringLiteral("Image"));

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(view.showPrevious);
    EXPECT_EQ(toggle->text(), QStringLiteral("Upscaled"));
    EXPECT_EQ(view.pictureView()->picture(), upscaled);
}

TEST_F(UpscaleViewerTest, WithoutAnOriginalTheHeaderHoldsOnlyShareAndClose)
{
    UpscaleImageView& view = open(QString(), std::nullopt);
    EXPECT_EQ(view.toggleButton(), nullptr);
    // Counting the buttons that are really in the header also catches a toggle that was created
    // there but is not returned by toggleButton.
    const QList<QAbstractButton*> buttons = view.header()->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_TRUE(buttons.contains(view.shareButton()));
    EXPECT_TRUE(buttons.contains(view.closeButton()));
    // With the upscale screen's empty prompt there is no bubble.
    EXPECT_FALSE(view.promptBubble()->isVisible());
}

TEST_F(UpscaleViewerTest, ThePromptBubbleSwitchesLinesOnAClickAndCopiesFromItsMenu)
{
    const QString prompt = QStringLiteral("a tall lighthouse on a rock in a winter storm, waves breaking over "
                                          "the rocks, gulls in the spray, the lamp lit against a dark sky, "
                                          "the keeper's house below with one warm window, long exposure, "
                                          "cold blue light, wide angle, high detail");
    UpscaleImageView& view = open(prompt, original);
    PromptBubble* bubble = view.promptBubble();
    ASSERT_TRUE(bubble->isVisible());
    // A tall picture changes nothing here: the bubble starts at 20 lines.
    EXPECT_TRUE(view.expandPrompt);
    EXPECT_GT(bubble->shownLines().size(), 1);
    // Kept so that the second click can be checked to bring back exactly the same height, not
    // merely a taller bubble.
    const int expandedHeight = bubble->height();

    QTest::mouseClick(bubble, Qt::LeftButton);
    EXPECT_FALSE(view.expandPrompt);
    EXPECT_EQ(bubble->shownLines().size(), 1);
    EXPECT_LT(bubble->height(), expandedHeight);
    QTest::mouseClick(bubble, Qt::LeftButton);
    EXPECT_TRUE(view.expandPrompt);
    EXPECT_EQ(bubble->height(), expandedHeight);

    // The helper returns all titles it saw, so this also checks that Copy is the only entry.
    EXPECT_EQ(chooseFromContextMenu(bubble, QStringLiteral("Copy")), QStringList{QStringLiteral("Copy")});
    // The pasteboard must hold the prompt as it was given, without the line breaks the bubble adds
    // for display. The fixture's in-memory pasteboard keeps the system's clipboard out of the
    // test.
    EXPECT_EQ(platform::ui::Pasteboard::general().string(), prompt);
}

TEST_F(UpscaleViewerTest, ThePictureZoomsOnADoubleClick)
{
    UpscaleImageView& view = open(QString(), original);
    ZoomableModifier* zoom = view.zoom();
    ASSERT_TRUE(zoom);
    EXPECT_EQ(zoom->minZoomScale, 1);
    EXPECT_EQ(zoom->doubleTapZoomScale, 3);
    QTest::mouseDClick(zoom, Qt::LeftButton, {}, zoom->rect().center());
    // The scale is read only after the clock has run out, so a zoom that takes time has reached
    // its end: from the minimum of 1 to the double-click scale of 3.
    clock().runAll();
    EXPECT_DOUBLE_EQ(ZoomableModifier::scaleX(zoom->transform()), 3);
}

TEST_F(UpscaleViewerTest, CloseHidesThePictureAndThenTheViewer)
{
    UpscaleImageView& view = open(QString(), original);
    // Switching to the original first shows that Close hides whichever picture is on screen.
    QTest::mouseClick(view.toggleButton(), Qt::LeftButton);
    QTest::mouseClick(view.closeButton(), Qt::LeftButton);
    EXPECT_TRUE(view.resetImage);
    // Checked before the clock runs, because the picture must already be hidden while the viewer
    // is still closing.
    EXPECT_TRUE(view.pictureView()->isPictureHidden());
    ASSERT_FALSE(recorder->dismissals.isEmpty());
    EXPECT_EQ(recorder->dismissals.last().className, QStringLiteral("UpscaleImageHost"));
    clock().runAll();
    // Either outcome counts as closed: the host has been deleted, or it still exists but is no
    // longer presented.
    EXPECT_FALSE(host && platform::ui::Presenter::isPresented(host));
}
