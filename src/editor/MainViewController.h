// The editor. This first form loads its sidebars, registers itself with the
// application and shows the base photo (the default image until a project is
// opened) on its canvas.
#pragma once

#include "app/QuennelViewDelegate.h"
#include "app/SplitViewController.h"
#include "editor/MainViewState.h"
#include "model/ElementState.h"

#include <QImage>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <QTransform>

#include <functional>
#include <memory>
#include <optional>

class AdjustmentsViewHostViewController;
class CanvasView;
class ElementView;
class PDLProgressHUD;
class ElementsViewController;
class LensBlurViewHostViewController;
class QToolButton;

// Shows one image scaled to fit, centred, on the editor's dark background.
class EditorPhotoView : public QWidget {
    Q_OBJECT
public:
    explicit EditorPhotoView(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    // The zoom of the canvas, applied about the view's centre.
    QTransform transform;
    void setTransform(const QTransform& value);
    // Where the image lies inside the view (aspect fit).
    QRect imageRect() const;
    static QRect aspectFitRect(const QSize& image, const QRect& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

class MainViewController : public QWidget, public SplitViewControllerDelegate, public QuennelViewDelegate {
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
    QPointer<EditorPhotoView> imageView;
    QPointer<QWidget> imageContainerView;
    QVariantMap imageMetaData;
    MainViewState viewState = MainViewState::sceneMode;
    GroupType groupType = GroupType::skies;

    bool isViewLoaded() const { return viewLoaded_; }
    // Loads the view when it has not been loaded yet (as showing it does).
    void loadViewIfNeeded();
    void setViewState(MainViewState state);

    // Project, edit, export and view commands (EditorCommands.cpp). The
    // menu actions take no sender.
    enum class SaveResult { nothingToSave, saved, failed };
    SaveResult saveProject();
    SaveResult saveNewProject();
    void onSave();
    void onOpen();
    void onFileNew();
    void onFileOpen();
    void presentImagePicker(bool emptyUndo = true);
    void openImageFile(const QString& path);
    void onSaveAs();
    void onExportProject();
    void exportProject();
    void onEditCopy();
    void onEditPaste();
    void confirmPasteAsNewProject(const QImage& image);
    void pasteAsNewProject(const QImage& image);
    void onDuplicate();
    void showSaveMenu(const QImage& image, const QVariantMap& metadata);
    void onExportImage();
    void saveImageCopy(const QImage& image);
    void savePhotoToLibrary(const QImage& image);
    void showPhotoPermissionAlert();
    void copyImageToPasteboard(const QImage& image);
    void onIncreaseSize();
    void onDecreaseSize();
    void onZoomToFit();
    void onAppSettings();
    void onUndo();
    void onRedo();
    void onLayers();
    void onScenePro() { onOpenTabBar(); }
    void recordImageState();

    // Toasts over the editor's view.
    void showSavingHUD();
    void showPhotoSavedToast(std::function<void()> hide);
    void showCopiedToast();
    void showNewProjectToast();
    void showFailureToast(const QString& text);
    void reportSaveFailure();

    // The canvas view whose subviews are the element views (tag 999), in
    // layer order; none until the canvas host is installed.
    QPointer<CanvasView> canvasView;
    QList<ElementView*> elementViews() const;
    QPointer<ElementView> _selectedElement;
    // Makes the element view of a type; the canvas installs it.
    std::function<ElementView*(qint64 elementID, const std::optional<ElementState>& state)> elementFactory;
    ElementView* addElement(qint64 elementID, const std::optional<ElementState>& state, double x = 0, double y = 0);
    QImage canvasThumbnailSnapshot() const;
    QImage canvasSnapshot() const;
    // The image the exports use: the shown image, or the flattened canvas.
    std::optional<QImage> flattenedImage();
    QPointer<PDLProgressHUD> hud2;

    // QuennelViewDelegate
    void singleImageSelectedNew(const QImage& image, const QVariantMap& metadata, bool doSegmentation) override;
    void openDocumentAtURL(const QString& fileURL) override;

    // The image-picker types: images and project packages.
    static QStringList imagePickerTypes();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void viewDidLoad();
    // Shows `photo` on the canvas and, when the program's render core is in
    // place, makes it the base photo the project commands save.
    void installBasePhoto(const QImage& photo);
    void onOpenTabBar();
    QImage snapshot(double factor) const;
    void hideSelectedHandles();
    // The project thumbnail of the canvas with its handles hidden, corners
    // rounded by `cornerRadius`; the document icon when there is no canvas.
    QImage projectThumbnailSnapshot(int cornerRadius);

    bool viewLoaded_ = false;
};
