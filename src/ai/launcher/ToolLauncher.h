// The one way a generative tool screen is opened. Every opener (the root tab
// bar, the create menu, the home, gallery, projects and explore screens, the
// demo viewer and the tool screens that pass a picture on to another tool)
// names the tool, the picture to start from, the widget to present over and
// the owner that gets the screen's answers; the launcher makes the screen,
// hands it the picture the way that tool takes one, and presents it as a form
// sheet of the popup size without animation unless the opener asks otherwise.
#pragma once

#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"

#include <QSize>

#include <functional>

class KestruneDelegate;
class KestrunePromptScreen;
class QImage;
class QWidget;

enum class GenerativeTool { prompt, remix, analyze, expand, replace, portrait, upscale, video, audio };

// How an opener presents a tool screen; the defaults are the popup sheet.
struct ToolPresentation {
    platform::ui::PresentationStyle style = platform::ui::PresentationStyle::formSheet;
    // Empty: the style's own default.
    QSize size = kPopupContentSize;
    bool animated = false;
    // Present on the next turn of the main queue instead of at once (an
    // opener still inside a tap or a dismissal). The screen is made at once;
    // when the presenter is gone by then, the screen is deleted unshown.
    bool nextTurn = false;
    // Runs once the screen is on screen, while it still exists.
    std::function<void(KestrunePromptScreen*)> shown = {};
};

namespace ToolLauncher {

// Makes the screen of `tool` answering `delegate` (which may be null), gives
// it `picture` and presents it over `presenter` as `how` says; answers the
// screen, or nullptr without a presenter (then nothing is made).
//
// The picture: Remix and Upscale start loaded with it, the video screen takes
// it as its start image once shown (unless its stored job status says a job
// runs); a null picture opens the screen empty. The other tools are never
// handed a picture by an opener and take none.
KestrunePromptScreen* present(GenerativeTool tool, const QImage& picture, QWidget* presenter,
                              KestruneDelegate* delegate, const ToolPresentation& how = {});

} // namespace ToolLauncher
