// The text editor, opened from the main window's scene toolbar, takes what
// the user types at once.

#include "AppRunFixture.h"

#include "editor/MainViewController.h"
#include "editor/panels/TextViewController.h"
#include "widgets/controls/ToolIconButton.h"

#include <QTextEdit>
#include <QTest>

TEST_F(AppRunFixture, theTextEditorTakesTypingAsSoonAsItOpens)
{
    seedEarlierUse();
    launch();
    ASSERT_TRUE(window() && window()->isVisible());
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));

    MainViewController* editor = run->scene().mvc0.get();
    ASSERT_TRUE(editor && editor->sceneTextIcon);
    ASSERT_TRUE(editor->sceneTextIcon->isVisible()) << "the scene toolbar shows the text tool";
    QTest::mouseClick(editor->sceneTextIcon, Qt::LeftButton);
    settle();

    TextViewController* textEditor = window()->findChild<TextViewController*>();
    ASSERT_NE(textEditor, nullptr);
    ASSERT_TRUE(textEditor->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), textEditor->textView);
    // Keys go where the focus is, as the user's typing does.
    QTest::keyClicks(static_cast<QWidget*>(nullptr), QStringLiteral("Hello"));
    EXPECT_EQ(textEditor->textView->toPlainText(), QStringLiteral("Hello"));
    EXPECT_EQ(closeWindowAndQuit(), 0);
}
