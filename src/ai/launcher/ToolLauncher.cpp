/*
 * Makes the screen for a tool, sets its delegate and presents it, at once or on the next turn of
 * the main queue. A start picture takes one of two ways: Remix and Upscale get it while the screen
 * is made, the video screen gets it in the completion that runs after presenting. Guarded pointers
 * to the screen and the presenter cover the time between these steps, when either may be
 * destroyed.
 */
#include "ai/launcher/ToolLauncher.h"

#include "ai/edit/KestruneAnalyze.h"
#include "ai/edit/KestruneExpander.h"
#include "ai/edit/KestrunePortrait.h"
#include "ai/edit/KestruneRemix.h"
#include "ai/edit/KestruneReplace.h"
#include "ai/edit/KestruneUpscale.h"
#include "ai/image/KestruneController.h"
#include "ai/screens/KestruneAudio.h"
#include "ai/screens/KestruneVideo.h"
#include "platform/dispatch/Dispatch.h"

#include <QImage>
#include <QPointer>

namespace {

// A tool that an opener can hand a picture to starts loaded with it.
template <typename Screen>
Screen* loadedWith(Screen* screen, const QImage& picture)
{
    // A null picture leaves both fields as the screen's constructor set them, so imageLoaded is
    // not raised without an image.
    if (!picture.isNull()) {
        screen->image = picture;
        screen->imageLoaded = true;
    }
    return screen;
}

KestrunePromptScreen* makeScreen(GenerativeTool tool, const QImage& picture)
{
    switch (tool) {
    case GenerativeTool::prompt:
        return new KestruneController();
    case GenerativeTool::remix:
        return loadedWith(new KestruneRemix(), picture);
    case GenerativeTool::analyze:
        return new KestruneAnalyze();
    case GenerativeTool::expand:
        return new KestruneExpander();
    case GenerativeTool::replace:
        return new KestruneReplace();
    case GenerativeTool::portrait:
        return new KestrunePortrait();
    case GenerativeTool::upscale:
        return loadedWith(new KestruneUpscale(), picture);
    case GenerativeTool::video:
        // The start image goes in once the screen is shown (see `present`).
        return new KestruneVideo();
    case GenerativeTool::audio:
        return new KestruneAudio();
    }
    return nullptr;
}

} // namespace

KestrunePromptScreen* ToolLauncher::present(GenerativeTool tool, const QImage& picture, QWidget* presenter,
                                            KestruneDelegate* delegate, const ToolPresentation& how)
{
    if (!presenter)
        return nullptr;
    KestrunePromptScreen* screen = makeScreen(tool, picture);
    screen->delegate = delegate;

    const QPointer<KestrunePromptScreen> made(screen);
    const QPointer<QWidget> over(presenter);
    // Stays null for the other tools, so the cast to KestruneVideo in the completion is reached
    // only when makeScreen built that type.
    const QImage startImage = tool == GenerativeTool::video ? picture : QImage();
    // Holds copies, not references, because with nextTurn it runs after present() has returned and
    // its arguments may be gone.
    auto show = [made, over, startImage, how] {
        if (!made)
            return;
        if (!over) {
            delete made.data();
            return;
        }
        platform::ui::PresentationOptions options;
        options.style = how.style;
        options.preferredContentSize = how.size;
        options.animated = how.animated;
        std::function<void()> completion;
        // Without a start image or a callback the completion stays empty.
        if (!startImage.isNull() || how.shown)
            completion = [made, startImage, shown = how.shown] {
                if (!made)
                    return;
                if (!startImage.isNull())
                    static_cast<KestruneVideo*>(made.data())->setImageIfIdle(startImage);
                if (shown)
                    shown(made);
            };
        platform::ui::Presenter::present(made, over, options, std::move(completion));
    };
    if (how.nextTurn)
        platform::Dispatch::main(std::move(show));
    else
        show();
    // With nextTurn the screen is not shown yet and may still be deleted, so an opener that keeps
    // this pointer has to guard it.
    return screen;
}
