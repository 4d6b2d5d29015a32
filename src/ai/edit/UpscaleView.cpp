#include "ai/edit/UpscaleView.h"

#include "ai/edit/KestruneUpscale.h"
#include "ai/image/KestruneUser.h"
#include "platform/ui/Presenter.h"

KestruneUpscale* UpscaleView::makeUIViewController()
{
    auto* screen = new KestruneUpscale();
    screen->image = KestruneUser::shared().tempImage;
    screen->imageLoaded = true;
    return screen;
}

KestruneUpscale* UpscaleView::present(QWidget* presenter)
{
    if (!presenter)
        return nullptr;
    KestruneUpscale* screen = makeUIViewController();
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::fullScreen;
    options.preferredContentSize = QSize(1500, 1200);
    options.animated = false;
    platform::ui::Presenter::present(screen, presenter, options);
    return screen;
}
