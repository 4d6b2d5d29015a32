// The editor's key commands on the real editor in a window with the program's
// menu bar: the four commands, Ctrl+S running the editor's own save once
// (the menu's Save shortcut stays quiet), the arrows consumed in `skyMode`
// with and without a sky video and passed on elsewhere, and Escape with and
// without a progress HUD.
#include "../EditorSingletons.h"
#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "model/OEElementProperties.h"
#include "model/RenderCoreInterface.h"
#include "platform/resources/Resources.h"
#include "render/KestruneCore.h"
#include "widgets/feedback/alerts/PDLShareController.h"
#include "widgets/feedback/helpers/PDLSlider.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The editor's parent in the window: it sees every key the editor passes on.
class KeyRecorder : public QWidget {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
            keys.append(key);
    }
};

class KeyCommandsTest : public editor_test::EditorTest {
protected:
    void SetUp() override
    {
        // The render core as the program installs it at start.
        KestruneCore::resetShared();
        KestruneCore::installAsRenderCore();
        EditorTest::SetUp();
        window = std::make_unique<QMainWindow>();
        host = new KeyRecorder;
        window->setCentralWidget(host);
        editor = std::make_unique<MainViewController>(host);
        editor->resize(1200, 800);
        app->mvc = editor.get();
        app->installMenuBar(window.get());
        window->resize(1200, 830);
        window->show();
        clock().runAll();
        for (const auto& record : recorder->presentations)
            if (record.screen)
                platform::ui::Presenter::dismiss(record.screen, false);
        clock().runAll();
        recorder->presentations.clear();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        editor->setFocus();
    }

    void TearDown() override
    {
        editor.reset();
        window.reset();
        EditorTest::TearDown();
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
    }

    QAction* menuAction(const QString& title)
    {
        for (QAction* top : window->menuBar()->actions())
            if (top->menu())
                for (QAction* action : top->menu()->actions())
                    if (action->text() == title)
                        return action;
        return nullptr;
    }

    ElementView* addSky()
    {
        QImage picture(320, 180, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(90, 120, 200));
        auto* sky = new ElementView(new CanvasImageView(picture), 200);
        sky->ep->skyLayer = true;
        sky->ep->videoLayer = true;
        sky->setTag(ElementView::elementTag);
        editor->imageView->insertSubview(sky, 0);
        sky->initElementState();
        return sky;
    }

    std::unique_ptr<QMainWindow> window;
    KeyRecorder* host = nullptr;
};

TEST_F(KeyCommandsTest, theFourCommands)
{
    struct Row {
        QString title;
        QString discoverabilityTitle;
        QKeySequence key;
        void (MainViewController::*action)();
    };
    const Row rows[] = {
        {"Open", "Open", QKeySequence(Qt::CTRL | Qt::Key_O), &MainViewController::onFileOpen},
        {"Save", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), &MainViewController::onSave},
        {"Layers", "Layers", QKeySequence(Qt::CTRL | Qt::Key_L), &MainViewController::onLayers},
        {QString(), QString(), QKeySequence(Qt::Key_Escape), &MainViewController::onEscape},
    };
    const QList<MainViewController::KeyCommand> commands = editor->keyCommands();
    ASSERT_EQ(commands.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(commands[i].title, rows[i].title);
        EXPECT_EQ(commands[i].discoverabilityTitle, rows[i].discoverabilityTitle);
        EXPECT_EQ(commands[i].key, rows[i].key);
        EXPECT_TRUE(commands[i].action == rows[i].action);
    }
}

TEST_F(KeyCommandsTest, ctrlSWithTheEditorFocusedRunsItsOwnSaveOnce)
{
    ASSERT_TRUE(editor->hasFocus());
    ASSERT_FALSE(editor->imageView->image().isNull());
    QAction* menuSave = menuAction(QStringLiteral("Save"));
    ASSERT_NE(menuSave, nullptr);
    ASSERT_EQ(menuSave->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    int menuSaves = 0;
    QObject::connect(menuSave, &QAction::triggered, [&menuSaves] { ++menuSaves; });

    QTest::keyClick(editor.get(), Qt::Key_S, Qt::ControlModifier);
    clock().runAll();
    EXPECT_EQ(menuSaves, 0);
    // The editor's save ends in its save dialog: exactly one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(editor->findChildren<PDLShareController*>().size(), 1);
    EXPECT_TRUE(host->keys.isEmpty());
}

TEST_F(KeyCommandsTest, arrowsStepTheSkyVideoInSkyModeAndPassOnElsewhere)
{
    // Sky state without a sky video: consumed, nothing moves.
    editor->setViewState(MainViewState::skyMode);
    clock().runAll();
    editor->setFocus();
    QTest::keyClick(editor.get(), Qt::Key_Right);
    QTest::keyClick(editor.get(), Qt::Key_Left);
    EXPECT_TRUE(host->keys.isEmpty());

    // With a video: right steps forward, left back, each one frame.
    ElementView* sky = addSky();
    editor->setupSkyVideo(sky, QStringLiteral("sky_drifting_clouds.mp4"));
    ASSERT_NE(editor->player1, nullptr);
    sky->videoDuration = 10;
    QTest::keyClick(editor.get(), Qt::Key_Right);
    clock().runAll();
    EXPECT_NEAR(editor->skyVideoSlider->value(), 0.004, 1e-6);
    QTest::keyClick(editor.get(), Qt::Key_Right);
    clock().runAll();
    QTest::keyClick(editor.get(), Qt::Key_Left);
    clock().runAll();
    EXPECT_NEAR(editor->skyVideoSlider->value(), 0.004, 1e-6);
    EXPECT_TRUE(host->keys.isEmpty());
    // Other keys still pass on.
    QTest::keyClick(editor.get(), Qt::Key_Up);
    EXPECT_EQ(host->keys, QList<int>({Qt::Key_Up}));

    // In any other state the arrows reach the parent and nothing steps.
    host->keys.clear();
    editor->setViewState(MainViewState::adjustMode);
    clock().runAll();
    editor->setFocus();
    QTest::keyClick(editor.get(), Qt::Key_Right);
    QTest::keyClick(editor.get(), Qt::Key_Left);
    clock().runAll();
    EXPECT_EQ(host->keys, QList<int>({Qt::Key_Right, Qt::Key_Left}));
    EXPECT_NEAR(editor->skyVideoSlider->value(), 0.004, 1e-6);
}

TEST_F(KeyCommandsTest, escapeDeselectsThenHidesAStuckHud)
{
    ElementView* element = addSky();
    editor->setSelectedElement(element);
    ASSERT_EQ(editor->selectedElement(), element);

    // Without a HUD: only the selection goes.
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_EQ(editor->selectedElement(), nullptr);
    clock().runAll();
    EXPECT_EQ(PDLProgressHUD::hudForView(editor.get()), nullptr);

    // With one: it stays until the next main-queue turn, then hides and goes.
    editor->setSelectedElement(element);
    PDLProgressHUD* hud = PDLProgressHUD::present(editor.get(), false, QStringLiteral("Saving"));
    ASSERT_NE(hud, nullptr);
    clock().runAll();
    QPointer<PDLProgressHUD> watched(hud);
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_EQ(editor->selectedElement(), nullptr);
    EXPECT_FALSE(hud->isHidden());
    clock().runAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!watched || watched->isHidden());
    EXPECT_EQ(PDLProgressHUD::hudForView(editor.get()), nullptr);
    EXPECT_TRUE(host->keys.isEmpty());
}

TEST_F(KeyCommandsTest, theEditorsControlsTakeNoFocus)
{
    EXPECT_EQ(editor->focusPolicy(), Qt::StrongFocus);
    for (QWidget* child : editor->findChildren<QWidget*>())
        EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->metaObject()->className() << " "
                                                      << child->objectName().toStdString();
}

} // namespace
