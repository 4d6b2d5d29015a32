// Pictures handed over by a later launch reach the running program's editor
// the way a dropped file does: it asks whether to make a new project, and
// Continue puts the picture on the canvas.
#include "app/run/AppRunFixture.h"

#include "app/AppDelegate.h"
#include "app/SceneDelegate.h"
#include "settings/WelcomeViewController.h"
#include "editor/MainViewController.h"
#include "platform/ui/Presenter.h"
#include "widgets/feedback/alerts/AlertActionBase.h"
#include "widgets/feedback/alerts/AlertControllerBase.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

AlertControllerBase* handedFilesAlert()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* alert = qobject_cast<AlertControllerBase*>(widget); alert && alert->isVisible())
            return alert;
    return nullptr;
}

bool tapHandedFilesAction(AlertControllerBase* alert, const QString& title)
{
    for (AlertActionBase* action : alert->findChildren<AlertActionBase*>()) {
        if (action->text() == title) {
            action->click();
            return true;
        }
    }
    return false;
}

} // namespace

TEST_F(AppRunFixture, handedPicturesOpenInTheEditorAsADroppedFileDoes)
{
    seedEarlierUse();
    launch();
    MainViewController* editor = run->delegate().mvc.data();
    ASSERT_NE(editor, nullptr);
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    const QString path = home.filePath(QStringLiteral("handed.png"));
    ASSERT_TRUE(picture.save(path));

    run->delegate().openHandedFiles({path});
    settle();
    AlertControllerBase* ask = handedFilesAlert();
    ASSERT_NE(ask, nullptr) << "the editor asks about the handed picture";
    EXPECT_EQ(ask->alertDescription->text(), QStringLiteral("Create New Project?"));
    ASSERT_TRUE(tapHandedFilesAction(ask, QStringLiteral("Continue")));
    settle();
    clock->advance(1.0);
    settle();
    EXPECT_EQ(editor->imageView->image().size(), picture.size()) << "the handed picture is on the canvas";
    EXPECT_EQ(closeWindowAndQuit(), 0);
}

// At a start after earlier use the home sheet covers the editor; the question
// about a handed picture shows on top of it, where the user can answer it.
TEST_F(AppRunFixture, theQuestionAboutAHandedPictureShowsOverTheHomeSheet)
{
    seedEarlierUse();
    launch();
    settle();
    MainViewController* editor = run->delegate().mvc.data();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(platform::ui::Presenter::topmostPresented(editor), nullptr) << "no home sheet over the editor";
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = home.filePath(QStringLiteral("handed-over-home.png"));
    ASSERT_TRUE(picture.save(path));

    run->delegate().openHandedFiles({path});
    settle();
    AlertControllerBase* ask = handedFilesAlert();
    ASSERT_NE(ask, nullptr) << "the editor asks about the handed picture";
    QWidget* window = editor->window();
    const QPoint centre = ask->mapTo(window, ask->rect().center());
    QWidget* shown = window->childAt(centre);
    EXPECT_TRUE(shown == ask || ask->isAncestorOf(shown)) << "the question is hidden under another screen";
    EXPECT_EQ(closeWindowAndQuit(), 0);
}

// At a first start the welcome screen shows and the editor behind it is not
// shown yet: a picture handed over then (or named on this copy's own command
// line) is kept and opens once the user goes on to the editor.
TEST_F(AppRunFixture, aPictureHandedOverDuringTheWelcomeScreenOpensAfterIt)
{
    launch();
    SceneDelegate& scene = run->scene();
    ASSERT_TRUE(scene.welcome) << "a first start shows the welcome screen";
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkYellow);
    const QString path = home.filePath(QStringLiteral("handed-at-first-start.png"));
    ASSERT_TRUE(picture.save(path));

    run->delegate().openHandedFiles({path});
    settle();
    EXPECT_EQ(handedFilesAlert(), nullptr) << "a question was asked where it cannot be seen";
    QTest::mouseClick(scene.welcome->continueButton, Qt::LeftButton);
    settle();
    clock->advance(1.0);
    settle();
    MainViewController* editor = run->delegate().mvc.data();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    if (AlertControllerBase* ask = handedFilesAlert()) {
        ASSERT_TRUE(tapHandedFilesAction(ask, QStringLiteral("Continue")));
        settle();
        clock->advance(1.0);
        settle();
    }
    EXPECT_EQ(editor->imageView->image().size(), picture.size()) << "the kept picture is on the canvas";
    EXPECT_EQ(closeWindowAndQuit(), 0);
}
