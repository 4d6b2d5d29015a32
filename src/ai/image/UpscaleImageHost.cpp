/*
 * Hosts the viewer and carries out what it asks for through two callbacks, save and dismiss. The
 * viewer is built on the first showing from copies of the fields, and the picture to save comes
 * back through the shared `tempImage`, not as an argument.
 */
#include "ai/image/UpscaleImageHost.h"

#include "ai/image/KestruneUser.h"
#include "ai/image/UpscaleImageView.h"
#include "common/Coordinator.h"
#include "platform/ui/Presenter.h"

#include <QPointer>
#include <QVBoxLayout>

UpscaleImageHost::UpscaleImageHost(QImage image, QString prompt, std::optional<QImage> image0, QWidget* parent)
    : QWidget(parent), image(std::move(image)), prompt(std::move(prompt)), image0(std::move(image0)), saving(this)
{
    setObjectName(QStringLiteral("UpscaleImageHost"));
}

void UpscaleImageHost::showEvent(QShowEvent* event)
{
    loadViewIfNeeded();
    QWidget::showEvent(event);
}

void UpscaleImageHost::loadViewIfNeeded()
{
    // Later showings keep the first view, so fields changed after that do not reach it.
    if (!view_)
        viewDidLoad();
}

void UpscaleImageHost::viewDidLoad()
{
    // Turns null when the host is destroyed, so a late callback does nothing.
    QPointer<UpscaleImageHost> self(this);
    view_ = new UpscaleImageView(
        image, prompt, image0,
        [self] {
            if (self)
                self->saveImageToMac(KestruneUser::shared().tempImage);
        },
        [self] {
            if (self)
                platform::ui::Presenter::dismiss(self, true);
        },
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // Built while the host is being shown, so it is shown by hand.
    view_->show();
}

void UpscaleImageHost::updatePromptPath() { prompt_path = resultFileStem(prompt); }

void UpscaleImageHost::saveImageToMac(const QImage& picture)
{
    Coordinator::shared().setMenuState(MenuState::popupMode);
    // Recomputed at every save, before the stem is passed on, so that it follows the current
    // `prompt`.
    updatePromptPath();
    saving.saveImageToFile(picture, prompt_path);
}
