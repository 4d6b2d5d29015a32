// Help › About › GETTING STARTED as a new user meets it on the first opening
// of a run: the demo videos play, the page scrolls under the wheel, and its
// close button goes back to the info screen, twice in a row.
#include "journeys/Journey.h"

#include "app/AppWindow.h"
#include "platform/ui/LoopingPlayerView.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/VideoSurface.h"
#include "settings/InfoViewController.h"
#include "settings/VideoViewController.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace journey {
namespace {

class GettingStartedJourney : public JourneyTest {
protected:
    void SetUp() override
    {
        // The demo videos decode with the software backend here.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        JourneyTest::SetUp();
    }

    QWidget* topmost() const { return platform::ui::Presenter::topmostPresented(&window()); }

    // Widgets of the window with a native window of their own.
    QStringList nativeWidgets() const
    {
        QStringList native;
        for (QWidget* widget : window().findChildren<QWidget*>())
            if (widget->internalWinId() && !widget->isWindow())
                native << QString::fromLatin1(widget->metaObject()->className());
        return native;
    }
};

TEST_F(GettingStartedJourney, TheDemoVideosPlayAndScrollAndCloseBackToAboutEveryTime)
{
    openEditor();
    chooseMenu(QStringLiteral("Help"), QStringLiteral("About Vistaloom"));
    settle();
    auto* info = qobject_cast<InfoViewController*>(topmost());
    ASSERT_NE(info, nullptr) << "Help › About Vistaloom shows no info screen";

    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        click(QStringLiteral("GETTING STARTED"));
        settle(1.0);
        auto* videos = qobject_cast<VideoViewController*>(topmost());
        ASSERT_NE(videos, nullptr) << "GETTING STARTED shows no demo page";
        // Native child windows would stack the info screen over the page.
        EXPECT_TRUE(nativeWidgets().isEmpty()) << nativeWidgets().join(QStringLiteral(", ")).toStdString();

        // The first video shows frames.
        ASSERT_NE(videos->playerLayer1, nullptr);
        // Decoding runs in real time on the media backend's threads.
        QDeadlineTimer deadline(15000);
        while (videos->playerLayer1->videoWidget()->framesReceived() == 0 && !deadline.hasExpired()) {
            QEventLoop wait;
            QTimer::singleShot(40, &wait, &QEventLoop::quit);
            wait.exec();
            settle(0.05);
        }
        EXPECT_GT(videos->playerLayer1->videoWidget()->framesReceived(), 0) << "the shadow video shows nothing";

        // The wheel over the page scrolls it.
        QScrollBar* bar = videos->scrollView->verticalScrollBar();
        const int before = bar->value();
        wheel(rectInWindow(videos->scrollView).center(), -360);
        EXPECT_GT(bar->value(), before) << "the page does not scroll";

        click(QStringLiteral("Close"));
        settle(1.0);
        EXPECT_EQ(topmost(), info) << "closing the demo page leaves "
                                   << (topmost() ? topmost()->metaObject()->className() : "nothing") << " on top";
        ASSERT_TRUE(platform::ui::Presenter::isPresented(info));
    }
    key(Qt::Key_Escape);
    settle();
    EXPECT_EQ(topmost(), nullptr);
}

} // namespace
} // namespace journey
