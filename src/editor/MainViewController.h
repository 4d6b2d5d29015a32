// The editor. This first form loads its sidebars, registers itself with the
// application and shows the base photo (the default image until a project is
// opened) on its canvas.
#pragma once

#include "app/SplitViewController.h"
#include "editor/MainViewState.h"

#include <QImage>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class AdjustmentsViewHostViewController;
class ElementsViewController;
class LensBlurViewHostViewController;
class QToolButton;

// Shows one image scaled to fit, centred, on the editor's dark background.
class CanvasImageView : public QWidget {
    Q_OBJECT
public:
    explicit CanvasImageView(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    // Where the image lies inside the view (aspect fit).
    QRect imageRect() const;
    static QRect aspectFitRect(const QSize& image, const QRect& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

class MainViewController : public QWidget, public SplitViewControllerDelegate {
    Q_OBJECT
public:
    explicit MainViewController(QWidget* parent = nullptr);
    ~MainViewController() override;

    std::unique_ptr<AdjustmentsViewHostViewController> sidebar_adjustments;
    std::unique_ptr<LensBlurViewHostViewController> sidebar_lensblur;
    std::unique_ptr<ElementsViewController> sidebar_elements;
    bool sidebarMode = true;
    QPointer<QToolButton> displayModeButton;
    bool isMaximized = false;
    QPointer<CanvasImageView> imageView;
    QPointer<QWidget> imageContainerView;
    QVariantMap imageMetaData;
    MainViewState viewState = MainViewState::sceneMode;
    GroupType groupType = GroupType::skies;

    bool isViewLoaded() const { return viewLoaded_; }
    // Loads the view when it has not been loaded yet (as showing it does).
    void loadViewIfNeeded();
    void setViewState(MainViewState state);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void viewDidLoad();

    bool viewLoaded_ = false;
};
