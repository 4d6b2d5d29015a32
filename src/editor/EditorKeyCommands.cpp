// The editor's own keys: Ctrl+O, Ctrl+S, Ctrl+L and Escape, and the left and
// right arrows that step the sky video in `skyMode`.
//
// The menu bar binds Ctrl+O, Ctrl+S and Ctrl+L as well, and two live
// shortcuts on one key cancel each other out. So while the editor has the
// keyboard focus it claims its keys in the ShortcutOverride that precedes
// every shortcut: the key then arrives here as a key press and runs the
// editor's action once, and the menu's shortcut does not fire.
#include "editor/MainViewController.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/LocalizedString.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"

#include <QKeyEvent>
#include <QPointer>

namespace {

const MainViewController::KeyCommand* commandFor(const QList<MainViewController::KeyCommand>& commands,
                                                 const QKeyEvent& event)
{
    const QKeySequence pressed(event.keyCombination());
    for (const MainViewController::KeyCommand& command : commands)
        if (command.key == pressed)
            return &command;
    return nullptr;
}

bool isArrow(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Left || event.key() == Qt::Key_Right;
}

} // namespace

QList<MainViewController::KeyCommand> MainViewController::keyCommands()
{
    return {
        {platform::ui::localizedString(QStringLiteral("Open")), QStringLiteral("Open"), QKeySequence(Qt::CTRL | Qt::Key_O), &MainViewController::onFileOpen},
        {platform::ui::localizedString(QStringLiteral("Save")), QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), &MainViewController::onSave},
        {platform::ui::localizedString(QStringLiteral("Layers")), QStringLiteral("Layers"), QKeySequence(Qt::CTRL | Qt::Key_L), &MainViewController::onLayers},
        {QString(), QString(), QKeySequence(Qt::Key_Escape), &MainViewController::onEscape},
    };
}

void MainViewController::onEscape()
{
    deselectElements();
    QPointer<MainViewController> self(this);
    platform::Dispatch::main([self] {
        if (!self)
            return;
        if (PDLProgressHUD* hud = PDLProgressHUD::hudForView(self)) {
            hud->removeFromSuperViewOnHide = true;
            hud->hide(false);
        }
    });
}

void MainViewController::setupKeyboardFocus()
{
    for (QWidget* child : findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);
    setFocus(Qt::OtherFocusReason);
}

bool MainViewController::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (commandFor(keyCommands(), *key) || (isArrow(*key) && viewState == MainViewState::skyMode)) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void MainViewController::keyPressEvent(QKeyEvent* event)
{
    if (const QList<KeyCommand> commands = keyCommands(); const KeyCommand* command = commandFor(commands, *event)) {
        event->accept();
        (this->*(command->action))();
        return;
    }
    if (viewState != MainViewState::skyMode || !isArrow(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // In `skyMode` the arrows are consumed, with or without a sky video.
    stepSkyVideo(event->key() == Qt::Key_Left ? SkyVideoStep::backward : SkyVideoStep::forward);
    event->accept();
}
