// The welcome screen leaves the same way by either button: presented as a
// sheet it is dismissed through the presenter and `onDone` runs after that;
// as the window's root `onDone` runs at once and replaces it.
#include "settings/WelcomeViewController.h"

#include "platform/ui/Presenter.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::ui::Presenter;

namespace {

class WelcomeTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        window.resize(1000, 960);
        window.show();
    }
    void TearDown() override
    {
        Presenter::dismiss(&window, false);
        clock().runAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget window;
    platform::ui::PresentationRecorder recorder{true};
};

TEST_F(WelcomeTest, FromASheetEitherButtonDismissesThenRunsOnDone)
{
    for (const char* button : {"closeButton", "continueButton"}) {
        for (bool withDone : {true, false}) {
            SCOPED_TRACE(std::string(button) + (withDone ? " with onDone" : " without onDone"));
            recorder.dismissals.clear();
            QPointer<WelcomeViewController> welcome = new WelcomeViewController;
            int done = 0;
            int dismissalsSeenByDone = -1;
            if (withDone) {
                welcome->onDone = [&] {
                    ++done;
                    dismissalsSeenByDone = int(recorder.dismissals.size());
                };
            }
            platform::ui::PresentationOptions options;
            options.preferredContentSize = QSize(700, 890);
            Presenter::present(welcome, &window, options);
            clock().runAll();
            ASSERT_TRUE(Presenter::isPresented(welcome));
            ASSERT_TRUE(welcome->isVisible());

            QTest::mouseClick(welcome->findChild<QPushButton*>(button), Qt::LeftButton);
            clock().runAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

            ASSERT_EQ(recorder.dismissals.size(), 1);
            EXPECT_EQ(recorder.dismissals[0].className, "WelcomeViewController");
            EXPECT_TRUE(recorder.dismissals[0].animated);
            EXPECT_EQ(Presenter::topmostPresented(&window), nullptr);
            EXPECT_TRUE(welcome.isNull());
            EXPECT_EQ(done, withDone ? 1 : 0);
            if (withDone) {
                EXPECT_EQ(dismissalsSeenByDone, 1);  // the dismissal came first
            }
        }
    }
}

TEST_F(WelcomeTest, AsRootEitherButtonRunsOnDoneAtOnce)
{
    for (const char* button : {"closeButton", "continueButton"}) {
        SCOPED_TRACE(button);
        auto* welcome = new WelcomeViewController(&window);
        welcome->setGeometry(window.rect());
        welcome->show();
        int done = 0;
        // The owner replaces the root, as the scene delegate does.
        welcome->onDone = [&] {
            ++done;
            welcome->deleteLater();
        };
        QPointer<WelcomeViewController> watched = welcome;
        QTest::mouseClick(welcome->findChild<QPushButton*>(button), Qt::LeftButton);
        EXPECT_EQ(done, 1);
        clock().runAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(done, 1);
        EXPECT_TRUE(recorder.dismissals.isEmpty());
        EXPECT_TRUE(watched.isNull());
        EXPECT_TRUE(window.isVisible());
    }
}

} // namespace
