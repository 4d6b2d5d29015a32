/*
 * Runs the icon screen: it takes over a close button and an icon area, builds a grid on first
 * show, and lays it out on each show and resize. The icon area has to be set before the first
 * load, because the grid's parent is chosen only then. Icon changes go through the AlternateIcons
 * object given to the constructor, whose desktop form refuses them.
 */
#include "settings/IconViewController.h"

#include "platform/log/LogCategories.h"
#include "platform/ui/Presenter.h"
#include "settings/GridComponent.h"

#include <QPushButton>

namespace {

class NoAlternateIcons : public AlternateIcons {
public:
    bool supportsAlternateIcons() const override { return false; }
    void setAlternateIconName(const QString&, std::function<void(std::optional<QString>)> completion) override
    {
        if (completion)
            completion(QStringLiteral("Alternate icons are not supported."));
    }
};

} // namespace

AlternateIcons& desktopAlternateIcons()
{
    static NoAlternateIcons icons;
    return icons;
}

void CenterXConstraint::apply() const
{
    if (!item || !anchor || !item->parentWidget())
        return;
    // Both positions are taken in window coordinates, since the two widgets may have different
    // parents; the item's parent must lie in the anchor's window. With the anchor's centre at 200,
    // the parent's left edge at 50 and an item 100 wide, the item moves to x = 100.
    const int anchorCentre = anchor->mapTo(anchor->window(), QPoint(anchor->width() / 2, 0)).x();
    const int parentLeft = item->parentWidget()->mapTo(anchor->window(), QPoint(0, 0)).x();
    item->move(anchorCentre - parentLeft - item->width() / 2, item->y());
}

IconViewController::IconViewController(QWidget* parent, AlternateIcons& icons) : QWidget(parent), icons_(icons)
{
    setObjectName(QStringLiteral("IconViewController"));
}

void IconViewController::setCloseButton(QPushButton* button)
{
    // The old button is disconnected first, or it would still close the screen after being
    // replaced.
    if (closeButton_)
        disconnect(closeButton_, nullptr, this, nullptr);
    closeButton_ = button;
    if (button)
        connect(button, &QPushButton::clicked, this, [this] { onClose(); });
}

void IconViewController::setIconView(QWidget* view) { iconView_ = view; }

void IconViewController::loadViewIfNeeded()
{
    if (viewLoaded_)
        return;
    // Set before the call, so that a nested request cannot build a second grid.
    viewLoaded_ = true;
    viewDidLoad();
}

void IconViewController::viewDidLoad()
{
    gridView_ = new GridComponent(3, 100);
    // Without an icon area the grid has nowhere to show and is released.
    if (iconView_) {
        gridView_->setParent(iconView_);
        gridView_->show();
    } else {
        gridView_->setParent(this);
        gridView_->hide();
    }
}

void IconViewController::viewDidLayoutSubviews()
{
    if (!gridView_ || !iconView_)
        return;
    gridView_->setGeometry(iconView_->geometry());
    // The constraint is made once and reused by later layouts. It is applied after setGeometry,
    // which would otherwise overwrite the centred x position.
    if (constraints_.isEmpty())
        constraints_.append(CenterXConstraint{gridView_.data(), this});
    for (const CenterXConstraint& constraint : constraints_)
        constraint.apply();
}

void IconViewController::showEvent(QShowEvent* event)
{
    loadViewIfNeeded();
    QWidget::showEvent(event);
    viewDidLayoutSubviews();
}

void IconViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizes before the first load are skipped; showEvent does the layout once the grid exists.
    if (viewLoaded_)
        viewDidLayoutSubviews();
}

void IconViewController::changeIconWithIconName(const QString& iconName)
{
    if (!icons_.supportsAlternateIcons())
        return;
    icons_.setAlternateIconName(iconName, [](std::optional<QString> error) {
        if (error)
            qCInfo(lcSettings, "%s", qPrintable(*error));
        else
            qCInfo(lcSettings, "Done!");
    });
}

void IconViewController::onClose() { platform::ui::Presenter::dismiss(this, false); }
