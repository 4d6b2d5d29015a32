/*
 * Launches the upscale tool on the session's temporary image; the static cast relies on that
 * tool's screen being a KestruneUpscale.
 */
#include "ai/edit/UpscaleView.h"

#include "ai/edit/KestruneUpscale.h"
#include "ai/image/KestruneUser.h"
#include "ai/launcher/ToolLauncher.h"

KestruneUpscale* UpscaleView::present(QWidget* presenter)
{
    return static_cast<KestruneUpscale*>(ToolLauncher::present(
        GenerativeTool::upscale, KestruneUser::shared().tempImage, presenter, nullptr,
        {.style = platform::ui::PresentationStyle::fullScreen}));
}
