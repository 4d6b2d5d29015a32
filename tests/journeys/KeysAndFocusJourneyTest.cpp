// Keys where a user expects them, by real input on the window the program
// opens: the mask editor takes the keyboard as it opens, so Ctrl+Z takes back
// the last stroke after the user painted on its canvas.
#include "journeys/BackendJourney.h"

namespace journey {
namespace {

class KeysAndFocusJourney : public BackendJourney {};

TEST_F(KeysAndFocusJourney, CtrlZInTheMaskEditorTakesBackTheLastStroke)
{
    addLibraryPicture();
    openEditor();
    chooseMenu(QStringLiteral("Create"), QStringLiteral("Classic Home\u2026"));
    settle(1.5);
    if (topmostScreen() == QStringLiteral("NewsViewController")) {
        click(QStringLiteral("Close"));
        settle(0.5);
    }
    scrollTo(QStringLiteral("REPLACE"));
    click(QStringLiteral("REPLACE"));
    settle(1.0);
    ASSERT_EQ(topmostScreen().toStdString(), "KestruneReplace");
    scrollTo(QStringLiteral("Import Picture"));
    click(QStringLiteral("Import Picture"));
    settle(1.0);
    pickLibraryPicture();
    scrollTo(QStringLiteral("EDIT MASK"));
    clickButton(QStringLiteral("EDIT MASK"));
    settle(1.0);
    ASSERT_EQ(topmostScreen().toStdString(), "KestruneImageEdit");
    QWidget* editor = platform::ui::Presenter::topmostPresented(&window());

    clickButton(QStringLiteral("Erase"));
    QWidget* canvas = nullptr;
    for (QWidget* widget : editor->findChildren<QWidget*>(QStringLiteral("imageContainerView")))
        if (widget->isVisible())
            canvas = widget;
    ASSERT_NE(canvas, nullptr) << "the mask editor shows no canvas";
    QAbstractButton* undo = nullptr;
    QAbstractButton* redo = nullptr;
    for (QAbstractButton* button : editor->findChildren<QAbstractButton*>()) {
        if (button->text() == QStringLiteral("Undo"))
            undo = button;
        if (button->text() == QStringLiteral("Redo"))
            redo = button;
    }
    ASSERT_TRUE(undo && redo) << "the mask editor has no Undo and Redo";
    const QRect area = rectInWindow(canvas);
    drag(area.center() - QPoint(area.width() / 6, 0), area.center() + QPoint(area.width() / 6, 0));
    ASSERT_TRUE(undo->isEnabled()) << "the stroke left nothing to take back";
    ASSERT_FALSE(redo->isEnabled());

    // The stroke taken back can be done again: Redo comes on.
    key(Qt::Key_Z, Qt::ControlModifier);
    settle(0.5);
    EXPECT_TRUE(redo->isEnabled()) << "Ctrl+Z did not take the stroke back (the key went to "
                                    << (QApplication::focusWidget()
                                            ? QApplication::focusWidget()->metaObject()->className()
                                            : "nothing")
                                    << ")";
    EXPECT_EQ(topmostScreen().toStdString(), "KestruneImageEdit");
}

} // namespace
} // namespace journey
