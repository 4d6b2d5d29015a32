// A picture of the editor in the scene state with the compact layout: the
// scene toolbar slid in along the bottom, every panel away. Saved under
// <build>/screenshots for a reviewer, offscreen and under an X server.
#include "app/coordinator/CoordinatorFixture.h"

#include "canvas/view/CanvasImageView.h"
#include "widgets/controls/ToolIconButton.h"
#include "widgets/feedback/helpers/PDLSlider.h"

#include <QDir>
#include <QGuiApplication>
#include <QScrollArea>
#include <QToolButton>

#include <set>

namespace {

class EditorSceneStateGrabTest : public CoordinatorFixture {};

// How many different colours a region holds (a flat panel has one or two).
int colourCount(const QImage& image, const QRect& region)
{
    std::set<QRgb> colours;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

TEST_F(EditorSceneStateGrabTest, CompactSceneStateWithTheSceneToolbar)
{
    editor->loadViewIfNeeded();
    clock().runAll();
    // The toolbar is made visible and its icons get their captions as the
    // toolbar's set-up on appearance does.
    editor->sceneToolbarScrollView->show();
    const std::pair<ToolIconButton*, const char*> icons[] = {
        {editor->sceneProIcon, "Home"},          {editor->sceneSkiesIcon, "Skies"},
        {editor->sceneElementsIcon, "Elements"}, {editor->sceneOverlaysIcon, "LensFlares"},
        {editor->sceneWaterIcon, "Water"},       {editor->sceneAdjustIcon, "Adjust"},
        {editor->sceneImportIcon, "Import"},     {editor->sceneCropIcon, "Crop"},
        {editor->sceneFiltersIcon, "Filters"},   {editor->sceneLensBlurIcon, "Lens Blur"}};
    for (const auto& [icon, caption] : icons)
        icon->setup(QString::fromUtf8(caption), true);
    editor->sidebarMode = false;
    editor->setViewState(MainViewState::adjustMode);
    editor->setViewState(MainViewState::sceneMode);
    clock().advance(0.5);

    QScrollArea* toolbar = editor->sceneToolbarScrollView;
    ASSERT_NE(toolbar, nullptr);
    const QRect shown = toolbar->geometry();
    EXPECT_EQ(shown.y(), editor->height() - shown.height() + 2);
    EXPECT_TRUE(editor->filtersView->isHidden());
    EXPECT_TRUE(editor->elementsView->isHidden());
    EXPECT_TRUE(editor->slider->isHidden());

    const QImage shot = editor->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), editor->size() * shot.devicePixelRatio());
    const QString folder = QStringLiteral(VISTALOOM_GRAB_DIR);
    QDir().mkpath(folder);
    ASSERT_TRUE(
        shot.save(folder + QStringLiteral("/editor_scene_compact_%1.png").arg(QGuiApplication::platformName())));

    // The captions of the icons are drawn in the toolbar's band below the
    // photo; once the toolbar is moved away that band is bare background.
    const QRect photo = editor->imageView->frame().toAlignedRect();
    const QRect band = QRect(80, photo.bottom() + 2, shown.width() - 80, editor->height() - photo.bottom() - 2)
                           .intersected(shown);
    ASSERT_FALSE(band.isEmpty());
    EXPECT_GT(colourCount(shot, band), 8);
    editor->hideSceneToolbar(false);
    const QImage away = editor->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_LE(colourCount(away, band), 2);
}

} // namespace
