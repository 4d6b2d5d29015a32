// The editor with layers on its canvas, as a reviewer sees it: a catalogue
// sky along the top, two elements and a selected lens flare with its handles,
// in the overlay state with the element tools showing. The grab is saved as
// a PNG under the build tree; its pixels are checked where each layer lies.
#include "support/ImageProbes.h"
#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "editor/MainViewController.h"
#include "editor/EditorSingletons.h"
#include "model/OEElementProperties.h"
#include "model/RenderCoreInterface.h"
#include "render/KestruneCore.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testing_support::meanColour;

int colourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

class AddingGrab : public editor_test::EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        KestruneCore::resetShared();
        KestruneCore::installAsRenderCore();
    }
    void TearDown() override
    {
        EditorTest::TearDown();
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
    }

    // Where `view`'s frame shows in the editor's window.
    QRect onScreen(const CanvasView* view, const QRectF& local)
    {
        return editor->imageContainerView->mapFromScene(view->mapToScene(local)).boundingRect();
    }
};

TEST_F(AddingGrab, aSkyTwoElementsAndASelectedFlare)
{
    editor = std::make_unique<MainViewController>();
    editor->resize(1200, 800);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    clock().advance(1.0);
    QCoreApplication::processEvents();

    // Without the sky, for comparison.
    const QImage before = editor->grab().toImage().convertToFormat(QImage::Format_RGB32);

    ElementView* sky = editor->addElement(100, std::nullopt, 0, 0);
    ASSERT_NE(sky, nullptr);
    const QSizeF canvas = editor->imageView->bounds().size();
    ElementView* gull = editor->addElement(200, std::nullopt, canvas.width() * 0.7, canvas.height() * 0.35);
    ElementView* balloon = editor->addElement(206, std::nullopt, canvas.width() * 0.45, canvas.height() * 0.6);
    ASSERT_TRUE(gull && balloon);
    editor->setViewState(MainViewState::overlaysMode);
    editor->addElementView(300, canvas.width() * 0.3, canvas.height() * 0.25);
    ElementView* flare = editor->selectedElement();
    ASSERT_NE(flare, nullptr);
    ASSERT_EQ(flare->ep->groupID, 2);
    clock().runAll();
    QCoreApplication::processEvents();

    const QImage shot = editor->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = QStringLiteral(VISTALOOM_GRAB_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/editor_adding_%1.png").arg(QGuiApplication::platformName())));

    // The sky's picture shows across the top of the canvas.
    const QRect skyArea = onScreen(sky->contentView, sky->contentView->bounds()) &
                          onScreen(editor->imageView, editor->imageView->bounds());
    ASSERT_FALSE(skyArea.isEmpty());
    const QRect skyProbe(skyArea.center().x() - 40, skyArea.top() + 10, 80, 30);
    EXPECT_GT(colourDistance(meanColour(shot, skyProbe), meanColour(before, skyProbe)), 20);

    // Each element's picture differs from the photo behind it.
    for (ElementView* element : {gull, balloon}) {
        const QRect area = onScreen(element->contentView, element->contentView->bounds());
        EXPECT_GT(colourDistance(meanColour(shot, area), meanColour(before, area)), 5);
    }
    // The flare brightens around its light source, and its close handle shows.
    const QRect light = onScreen(flare, QRectF(flare->bounds().center() - QPointF(10, 10), QSizeF(20, 20)));
    const QColor lit = meanColour(shot, light);
    const QColor unlit = meanColour(before, light);
    EXPECT_GT(lit.red() + lit.green() + lit.blue(), unlit.red() + unlit.green() + unlit.blue());
    EXPECT_TRUE(flare->showEditingHandlers());
    EXPECT_FALSE(gull->showEditingHandlers());
    EXPECT_TRUE(editor->elementToolsView && editor->elementToolsView->isVisible());
}

} // namespace
