#include "app/CreateMenu.h"

#include "ai/image/KestruneUser.h"
#include "ai/launcher/ToolLauncher.h"
#include "ai/screens/CreateVideoViewHost.h"
#include "ai/screens/VideoQueueViewHost.h"
#include "app/AppDelegate.h"
#include "app/KestruneManager.h"
#include "browse/explore/ExploreViewHost.h"
#include "browse/home/HomeProjectsViewController.h"
#include "browse/home/ImageGalleryView.h"
#include "browse/home/ProjectsViewController.h"
#include "editor/MainViewController.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"
#include "storage/PDLEntry.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

constexpr const char* ownerProperty = "createMenuOwner";
constexpr const char* screenProperty = "createMenuScreen";

QWidget* makeHost(CreateScreen which, CreateMenuOwner* owner, MainViewController* editor)
{
    switch (which) {
    case CreateScreen::explore: {
        auto* host = new ExploreViewHost();
        host->delegate = owner;
        return host;
    }
    case CreateScreen::imageGallery: {
        auto* gallery = new ImageGalleryView();
        gallery->delegate = owner;
        return gallery;
    }
    case CreateScreen::classicHome: {
        auto* home = new HomeProjectsViewController();
        home->delegate = editor;
        home->photoDelegate = editor;
        home->quennelViewDelegate = editor;
        home->kestruneDelegate = owner;
        return home;
    }
    case CreateScreen::classicProjects: {
        auto* projects = new ProjectsViewController();
        projects->delegate = owner;
        projects->kestruneDelegate = owner;
        return projects;
    }
    case CreateScreen::videoEffects: {
        auto* effects = new CreateVideoViewHost();
        effects->setClosable(true);
        return effects;
    }
    case CreateScreen::videoQueue:
        return new VideoQueueViewHost();
    }
    return nullptr;
}

// The Create screen presented now, if any: a second Create item replaces it
// rather than stacking another Create screen over it.
QPointer<QWidget>& currentHost()
{
    static QPointer<QWidget> host;
    return host;
}

} // namespace

CreateMenuOwner::CreateMenuOwner(MainViewController* editor) : editor_(editor) {}

QWidget* CreateMenuOwner::present(CreateScreen which, MainViewController* editor)
{
    if (!editor)
        return nullptr;
    if (QWidget* shown = currentHost(); shown && platform::ui::Presenter::isPresented(shown))
        platform::ui::Presenter::dismiss(shown, false);
    // The owner is made first so the host can hold it; it becomes the host's
    // child (and goes with it) once the host exists.
    auto* owner = new CreateMenuOwner(editor);
    QWidget* host = makeHost(which, owner, editor);
    owner->setParent(host);
    owner->host_ = host;
    host->setProperty(ownerProperty, QVariant::fromValue<QObject*>(owner));

    currentHost() = host;
    KestruneManager::shared().setMenuState(MenuState::popupMode);
    // The editor's menus come back once no Create screen is left (a replaced
    // one goes after its successor came).
    QObject::connect(host, &QObject::destroyed, [gone = static_cast<QObject*>(host)] {
        if (!currentHost() || currentHost().data() == gone)
            KestruneManager::shared().setMenuState(MenuState::editMode);
    });

    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    options.preferredContentSize = kPopupContentSize;
    options.animated = false;
    platform::ui::Presenter::present(host, editor, options);
    // The menu that chose the item hands the focus back to where it was as
    // it closes; the new screen takes it again, so its keys (Escape) work.
    QPointer<QWidget> shown(host);
    platform::Dispatch::main([shown] {
        if (shown && shown->isVisible() && !shown->isAncestorOf(shown->window()->focusWidget()))
            shown->setFocus(Qt::OtherFocusReason);
    });
    return host;
}

CreateMenuOwner* CreateMenuOwner::ownerOf(const QWidget* host)
{
    return host ? qobject_cast<CreateMenuOwner*>(host->property(ownerProperty).value<QObject*>()) : nullptr;
}

QWidget* CreateMenuOwner::topmost() const
{
    QWidget* top = host_ ? platform::ui::Presenter::topmostPresented(host_) : nullptr;
    return top ? top : host_.data();
}

void CreateMenuOwner::closeHost()
{
    if (host_)
        platform::ui::Presenter::dismiss(host_, false);
}

void CreateMenuOwner::createImage(const QString& prompt)
{
    QWidget* over = topmost();
    if (!over)
        return;
    KestruneUser& user = KestruneUser::shared();
    user.lastPrompt = prompt;
    user.updatePrompt = true;
    ToolLauncher::present(GenerativeTool::prompt, QImage(), over, this);
}

void CreateMenuOwner::recreateImage(const QString& prompt) { createImage(prompt); }

void CreateMenuOwner::createVideo(const QImage& image)
{
    QPointer<CreateMenuOwner> self(this);
    platform::Dispatch::main([self, image] {
        if (self)
            ToolLauncher::present(GenerativeTool::video, image, self->topmost(), self);
    });
}

void CreateMenuOwner::useImage(const QImage& image, const QString&)
{
    const QPointer<MainViewController> editor = editor_;
    closeHost();
    if (editor && !image.isNull())
        editor->singleImageSelectedNew(image, QVariantMap(), false);
}

void CreateMenuOwner::openProject(const std::shared_ptr<PDLEntry>& entry)
{
    const QPointer<MainViewController> editor = editor_;
    const QString path = entry ? entry->fileURL : QString();
    closeHost();
    if (editor && !path.isEmpty())
        editor->openDocumentAtURL(path);
}

void CreateMenuOwner::editProject(const std::shared_ptr<PDLEntry>& entry) { openProject(entry); }

void CreateMenuOwner::closeBrowser() { closeHost(); }

QSize CreateMenuOwner::toggleWindowSize()
{
    if (!host_ || !editor_)
        return kPopupContentSize;
    const bool maximize = !isExpandedContentSize(platform::ui::Presenter::preferredContentSize(host_));
    const QSize next = maximize ? kWholeWindowContentSize : kPopupContentSize;
    platform::ui::Presenter::setPreferredContentSize(host_, next);
    editor_->isMaximized = maximize;
    platform::UserDefaults::shared().setBool(QStringLiteral("WINDOW_SIZE_KEY"), maximize);
    return next;
}

QMenu* addCreateMenu(QMenuBar* bar)
{
    if (!bar)
        return nullptr;
    QMenu* menu = bar->addMenu(platform::ui::localizedString(QStringLiteral("Create")));
    menu->setObjectName(QStringLiteral("createMenu"));
    for (const CreateCommand& command : createMenuCommands()) {
        QAction* action = menu->addAction(platform::ui::localizedString(command.title));
        action->setShortcut(command.key);
        action->setProperty(screenProperty, int(command.screen));
        const CreateScreen which = command.screen;
        QObject::connect(action, &QAction::triggered, menu, [which] {
            if (!createCommandAvailable(KestruneManager::shared().menuState))
                return;
            AppDelegate* app = AppDelegate::shared();
            CreateMenuOwner::present(which, app ? app->mvc.data() : nullptr);
        });
    }
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        const bool available = createCommandAvailable(KestruneManager::shared().menuState);
        for (QAction* action : menu->actions())
            action->setEnabled(available);
    });
    // Closed menus keep their keys live; the handler checks availability.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
        for (QAction* action : menu->actions())
            action->setEnabled(true);
    });
    return menu;
}
