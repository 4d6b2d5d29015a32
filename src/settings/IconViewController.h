// A small screen for choosing the application's icon among alternate icons:
// a close button and an area that hosts an (empty) grid of choices. Whoever
// builds the screen hands it its two parts (`setCloseButton`, `setIconView`).
// This desktop offers no alternate application icons, so changing the icon
// does nothing here.
#pragma once

#include "settings/GridComponent.h"

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>


// The application's alternate icons, as the platform offers them.
class AlternateIcons {
public:
    virtual ~AlternateIcons() = default;
    virtual bool supportsAlternateIcons() const = 0;
    // Switches the icon; `completion` gets the error text on failure.
    virtual void setAlternateIconName(const QString& name,
                                      std::function<void(std::optional<QString> error)> completion) = 0;
};

// The desktop's: no alternate icons.
AlternateIcons& desktopAlternateIcons();

// Keeps the horizontal centre of `item` on that of `anchor`.
struct CenterXConstraint {
    QPointer<QWidget> item;
    QPointer<QWidget> anchor;
    void apply() const;
};

class IconViewController : public QWidget {
    Q_OBJECT
public:
    explicit IconViewController(QWidget* parent = nullptr, AlternateIcons& icons = desktopAlternateIcons());

    QPushButton* closeButton() const { return closeButton_; }
    void setCloseButton(QPushButton* button);
    QWidget* iconView() const { return iconView_; }
    void setIconView(QWidget* view);
    GridComponent* gridView() const { return gridView_; }
    const QList<CenterXConstraint>& constraints() const { return constraints_; }

    void loadViewIfNeeded();
    void viewDidLayoutSubviews();

    void changeIconWithIconName(const QString& iconName);
    void onClose();

protected:
    void viewDidLoad();
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AlternateIcons& icons_;
    QPointer<QPushButton> closeButton_;
    QPointer<QWidget> iconView_;
    QPointer<GridComponent> gridView_;
    QList<CenterXConstraint> constraints_;
    bool viewLoaded_ = false;
};
