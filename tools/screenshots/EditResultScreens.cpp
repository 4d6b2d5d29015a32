// The edit-result viewer over a generated scene with its prompt: once with
// the autosave's "Photo Saved" still showing, once after it has gone.
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "ai/image/KestruneImageView.h"

namespace screenshots {

namespace {

std::unique_ptr<QWidget> viewer()
{
    auto screen = std::make_unique<KestruneImageView>();
    screen->image = scenePicture(1536, 1024, 7);
    screen->prompt = QStringLiteral("A lighthouse on a basalt cliff at dusk, the sea turned to copper by the "
                                    "low sun, gulls over the spray");
    return screen;
}

} // namespace

void registerEditResultScreens(ScreenRegistry& registry)
{
    const QSize popup(1500, 1200);
    registry.registerScreen(QStringLiteral("edit-result"), [](ScreenContext&) { return viewer(); }, popup, 3.0);
    registry.registerScreen(QStringLiteral("edit-result-saved"), [](ScreenContext&) { return viewer(); }, popup,
                            0.5);
}

} // namespace screenshots
