// The editor screen. It owns the canvas (the base photo view `imageView` with
// the element views, the second layer `imageView2` and the water layer
// `imageView3` inside it, all in the canvas host `imageContainerView`), the
// scene toolbar, the element and preset panels with their tool strips and
// category bars, the tool, mask and sky video sliders, the three sidebar
// screens of the split view and the tool managers. Its outlets are weak
// pointers into the layout that buildScreenLayout() makes in code; the
// layout pass moves them on every resize.
//
// The editor's operations are spread over several files, one for each area:
// start-up and selection (MainViewController.cpp), the layout it builds
// (EditorScreenLayout.cpp), layout passes (EditorLayout.cpp), view states
// (EditorViewStates.cpp), rendering and new base photos (EditorRendering.cpp),
// category tabs (EditorCategoryTabs.cpp), commands (EditorCommands.cpp), the
// sky video (EditorSkyVideo.cpp) and key commands (EditorKeyCommands.cpp).
#pragma once

#include "canvas/element/ElementDelegate.h"
#include "canvas/view/Autoresizing.h"
#include "canvas/view/CanvasGestureRouter.h"
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/SliderValueRange.h"
#include "editor/ImagePickerControllerDelegate.h"
#include "editor/MainViewState.h"
#include "editor/QuennelViewDelegate.h"
#include "editor/crop/CropViewControllerDelegate.h"
#include "editor/panels/ElementsViewDelegate.h"
#include "editor/panels/LayersDelegate.h"
#include "editor/tools/TouchPhase.h"
#include "media/VideoProperties.h"
#include "media/photogrid/PDLCustomImagePickerDelegate.h"
#include "model/ElementState.h"
#include "model/OEImage.h"
#include "platform/media/MediaTime.h"
#include "platform/photos/ImageDecoding.h"
#include "platform/vision/PDLDepthData.h"
#include "render/support/PDLPhoto.h"
#include "widgets/controls/CollectionView.h"
#include "widgets/controls/SplitViewController.h"

#include <QColor>
#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AdjustmentsViewHostViewController;
class CategoryButton;
class CollectionView;
class CropViewController;
class DrawerView;
class ElementDelegate;
class ElementToolManager;
class ElementView;
class ElementsViewController;
class FilterToolManager;
class KernelImage;
class LensBlurViewHostViewController;
class OEElementType;
class OEPreset;
class PDLDepthData;
class PDLData;
class PDLDrawView;
class PDLProgressHUD;
class PDLSlider;
class QLabel;
class QMimeData;
class QScrollArea;
class QToolButton;
class ReflectionFilter;
class SkyVideoPlayer;
class RenderContext;
class ToolIconButton;
struct IndexPath;
struct OEImageProperties;
namespace platform::media {
class VideoReader;
}
namespace tool_slider {
enum class Step;
}

class MainViewController : public QWidget,
                           public SplitViewControllerDelegate,
                           public QuennelViewDelegate,
                           public ElementsViewDelegate,
                           public PDLPhotoDelegate,
                           public PDLDepthDataDelegate,
                           public OEImageDelegate,
                           public ElementDelegate,
                           public CollectionViewDataSource,
                           public CollectionViewDelegate,
                           public CropViewControllerDelegate,
                           public LayersDelegate,
                           public ImagePickerControllerDelegate,
                           public PDLCustomImagePickerDelegate,
                           public ExportVideoDelegate {
    Q_OBJECT
public:
    explicit MainViewController(QWidget* parent = nullptr);
    ~MainViewController() override;

    // Fields -------------------------------------------------------------------------
    MainViewState viewState = MainViewState::adjustMode;
    GroupType groupType = GroupType::skies;
    MainViewState oldViewState = MainViewState::adjustMode;
    bool isMaximized = false;
    // True exactly on the tablet idiom (the desktop counts as one).
    bool sidebarMode = true;
    QPointer<QToolButton> displayModeButton;
    const std::unique_ptr<ElementsViewController> sidebar_elements;
    const std::unique_ptr<AdjustmentsViewHostViewController> sidebar_adjustments;
    const std::unique_ptr<LensBlurViewHostViewController> sidebar_lensblur;
    // The editor's own context for the water pass; made at the first load.
    std::shared_ptr<RenderContext> context;

    // The canvas: the host widget, the backdrop behind the photo, the photo
    // view (element views are its subviews, tag 999), the second layer and
    // the water layer inside it.
    QPointer<CanvasImageView> backgroundImage;
    QPointer<CanvasImageView> imageView;
    QPointer<CanvasImageView> imageView2;
    QPointer<CanvasImageView> imageView3;

    // Scene toolbar.
    QPointer<ToolIconButton> sceneProIcon;
    QPointer<ToolIconButton> sceneSkiesIcon;
    QPointer<ToolIconButton> sceneElementsIcon;
    QPointer<ToolIconButton> sceneOverlaysIcon;
    QPointer<ToolIconButton> sceneWaterIcon;
    QPointer<ToolIconButton> sceneAdjustIcon;
    QPointer<ToolIconButton> sceneImportIcon;
    QPointer<ToolIconButton> sceneCropIcon;
    QPointer<ToolIconButton> sceneFiltersIcon;
    QPointer<ToolIconButton> sceneLensBlurIcon;
    QPointer<QScrollArea> sceneToolbarScrollView;
    QPointer<QWidget> sceneToolbarView;
    QPointer<QToolButton> showSceneIconsButton;
    QPointer<QLabel> sceneLabel;
    // Where the scene toolbar was last sent: its shown place (true) or below
    // the editor's bottom edge. Every layout pass puts it there again for the
    // editor's current size.
    bool sceneToolbarOnScreen = true;

    // Sky video.
    QPointer<PDLSlider> skyVideoSlider;
    bool isVideoBusy = false;
    std::optional<QImage> videoFrame;
    VideoProperties videoProperties;
    // The player of the current sky's video (the most recently set-up sky).
    std::unique_ptr<SkyVideoPlayer> player1;
    bool isSeekInProgress = false;
    // The latest seek target of `player1`.
    platform::media::MediaTime chaseTime;
    // The export frame width in points: 1280 until the animation export sets it.
    double exportWidth = 1280;
    // The name (without extension) the animation export gives its files, so
    // that the save dialog proposes the photo's or the project's name; set
    // on the main queue when an export starts.
    QString exportFileStem = QStringLiteral("Untitled");
    // The animation export's video file and the frame reader it makes for it
    // before frames are rendered.
    QString exportAsset;
    std::shared_ptr<platform::media::VideoReader> exportImageGenerator;
    // Absolute time (seconds since the epoch) when the editor was made.
    double start = 0;

    QPointer<QToolButton> homeButton;
    QPointer<QToolButton> showElementsIcon;
    QPointer<QToolButton> showElementsIcon2;
    QPointer<QWidget> templateContainer;
    QPointer<QWidget> toolbarView;
    bool importLayerSky = true;
    bool importLayerInProgress = false;
    QPointer<PDLProgressHUD> hud2;
    // Both stay empty: masks are painted on the element views' own views.
    QPointer<CanvasImageView> maskView;
    PDLDrawView* drawView = nullptr;
    std::unique_ptr<ReflectionFilter> reflectionFilter;
    QPointer<QToolButton> maskEditButton;
    QPointer<CanvasHost> imageContainerView;
    QPointer<QToolButton> saveIcon;
    QPointer<QLabel> titleImage;
    int sliderCount = 0;
    QPointer<PDLSlider> slider;
    QPointer<QLabel> sliderLabel;
    bool faceDetected = false;
    QPointer<QLabel> appTitle;
    QPointer<QToolButton> zoomInButton;
    QPointer<QToolButton> zoomOneButton;
    QPointer<QToolButton> zoomOutButton;
    QPointer<DrawerView> drawerView;
    QPointer<QToolButton> layersSceneButton;
    QPointer<QToolButton> skySceneButton;
    QPointer<QToolButton> filtersSceneButton;
    QPointer<QWidget> bottomPanel;
    QPointer<QToolButton> slidersIcon;
    QPointer<QToolButton> layersIcon;

    // Presets and adjustment tools.
    const std::unique_ptr<FilterToolManager> filterToolManager;
    QPointer<QWidget> filterToolsView;
    QPointer<QWidget> filtersView;
    QPointer<CollectionView> filterCollectionView;
    QList<QImage> filterThumbnails;
    QList<std::shared_ptr<OEPreset>> allFilters;
    QPointer<CollectionView> filterToolCollectionView;
    std::optional<ElementState> imageState;
    QPointer<QWidget> filterCategoryView;
    QPointer<CategoryButton> filterCategoryButton1;
    QPointer<CategoryButton> filterCategoryButton2;
    QPointer<CategoryButton> filterCategoryButton3;
    QPointer<CategoryButton> filterCategoryButton4;
    QPointer<CategoryButton> filterCategoryButton5;

    // Element library and element tools.
    const std::unique_ptr<ElementToolManager> elementToolManager;
    QPointer<QWidget> elementToolsView;
    QPointer<CollectionView> elementToolCollectionView;
    QPointer<QWidget> elementsView;
    QPointer<CollectionView> elementCollectionView;
    QList<QImage> elementIcons;
    QList<std::shared_ptr<OEElementType>> elementTypeArray;
    QPointer<CategoryButton> categoryButton1;
    QPointer<CategoryButton> categoryButton2;
    QPointer<CategoryButton> categoryButton3;
    QPointer<CategoryButton> categoryButton4;
    QPointer<CategoryButton> categoryButton5;
    QPointer<CategoryButton> categoryButton6;
    QPointer<QWidget> elementCategoryView;
    QPointer<QScrollArea> elementCategoryScrollView;
    QPointer<QWidget> elementCategoryScrollView0;

    // Mask tools.
    QPointer<QWidget> maskIconView;
    QPointer<ToolIconButton> eraseMaskIcon;
    QPointer<ToolIconButton> restoreMaskIcon;
    QPointer<ToolIconButton> opacityMaskIcon;
    QPointer<ToolIconButton> softnessMaskIcon;
    QPointer<ToolIconButton> brushSizeMaskIcon;
    QPointer<ToolIconButton> resetMaskIcon;
    QPointer<ToolIconButton> closeMaskSelection;
    QPointer<PDLSlider> maskSlider;
    QPointer<QLabel> maskSliderLabel;
    MaskSliderMode maskSliderMode = MaskSliderMode::maskSliderSize;

    QPointer<QToolButton> undoIcon;
    QPointer<QToolButton> redoIcon;
    std::optional<QPointF> lastPoint;
    std::optional<QPointF> pinchLastPoint;
    bool isDragging = false;
    const std::unique_ptr<PDLDepthData> pdlDepthData;
    const std::unique_ptr<PDLPhoto> pdlPhoto;
    QVariantMap imageMetaData;
    // Storage of `selectedElement`; written directly only where the
    // selection must go without touching any handles.
    QPointer<ElementView> _selectedElement;
    const QString imageIdentifier = QStringLiteral("public.image");

    // Start-up, appearance and selection (MainViewController.cpp) --------------------------
    bool isViewLoaded() const { return viewLoaded_; }
    // Runs the first load when it has not run yet (as showing the editor does).
    void loadViewIfNeeded();
    // The steps before and after each appearance; showing the editor runs them.
    void viewWillAppear();
    void viewDidAppear();
    // A change of the editor's size.
    void viewWillTransition(const QSize& size);
    ElementView* selectedElement() const;
    // Moves the editing handles from the selected view to `element`.
    void setSelectedElement(ElementView* element);
    void refreshElementTools(bool show);
    void toggleElementTools();
    void onToolsIcon() { toggleElementTools(); }
    // A tap on the sky video slider at `x`, in the editor's coordinates.
    void skySliderTapped(double x);
    enum class SkyVideoStep { forward, backward };
    // The frame step a tap at `x` asks of a slider with `frame`, `value`
    // and `maximum`: none within 0.03 of the value.
    static std::optional<SkyVideoStep> skySliderStep(double x, const QRectF& frame, double value, double maximum);
    // Steps the sky video by one frame (EditorSkyVideo.cpp).
    void stepSkyVideo(SkyVideoStep step);
    // Prepares the player and video view of a newly built or rebuilt sky
    // element from the video resource `videoName` (EditorSkyVideo.cpp).
    void setupSkyVideo(ElementView* element, const QString& videoName);

    // Sky video and key commands (EditorSkyVideo.cpp, EditorKeyCommands.cpp) ----
    // Wires the sky video slider: a drag's phases and a press beside the handle.
    void connectSkyVideoSlider();
    enum class SkySliderPhase { began, moved, ended, other };
    void skySliderDidChange(PDLSlider* slider, SkySliderPhase phase);
    void onSkyVideoSlider() {}
    // Puts the frame at the player's time into the sky in the background,
    // then renders the base photo again; skipped while one runs ("video busy").
    void updateSkyVideoFrame();
    // Shows `image` as the sky's picture and records it as one element step.
    void setSkyVideoFrame(const QImage& image);
    void seekToChaseTime();
    // The frame at the player's time, from a reader of its own.
    std::optional<QImage> getSkyVideoImage();
    // The same frame from `exportImageGenerator`, for the export.
    std::optional<QImage> videoFrameImage();
    void playerItemDidReachEnd1();
    void predictionComplete();
    // Renders `videoProperties.frameCount` canvas pictures with the sky
    // advancing through its video and hands them to buildVideoFromImageArray.
    void renderSkyFramesX();
    // One canvas picture `exportWidth` points wide.
    QImage renderSkyExportFrame();
    struct KeyCommand {
        QString title; // empty for Escape
        QString discoverabilityTitle;
        QKeySequence key;
        void (MainViewController::*action)();
    };
    // The editor takes the keyboard focus, its controls none, so the key
    // commands and arrows reach it.
    void setupKeyboardFocus();
    // Open, Save, Layers and Escape, in that order; a new list each time.
    QList<KeyCommand> keyCommands();
    // Deselects, then on the next main-queue turn hides a stuck progress HUD.
    void onEscape();
    // Claims the key commands' keys before the menu bar's shortcuts see them.
    bool event(QEvent* event) override;
    // The key commands, and the arrow keys stepping the sky video in `skyMode`.
    void keyPressEvent(QKeyEvent* event) override;
    void onHelp();
    void loadAllFilters();

    // Builds every outlet in code, placed by frame (EditorScreenLayout.cpp).
    void buildScreenLayout();
    // Moves the pieces of the built layout with the editor's size, each by
    // its autoresizing rule from the frame it was built with; the layout
    // pass then sets the frames its own rules own.
    void autoresizeScreen();

    // Animation export (EditorAnimationExport.cpp) ----
    // Opens the export options sheet (700 x 890) with a thumbnail of the canvas.
    void presentExportOptions();
    // The sheet's choice: kept as `videoProperties`, then the export starts.
    void exportVideo(const VideoProperties& properties) override;
    // Starts the export with `videoProperties`: frame width, the "ENCODING..."
    // HUD, the sky video's reader; the frames follow 0.2 s later.
    void exportAnimation();
    // Samples one play-through of the sky video into canvas frames and hands
    // them to the writer after the last seek.
    void renderSkyFrames();
    // The canvas with the sky at the player's time; none when no sky picture can be made.
    std::optional<QImage> captureExportFrame(ElementView* element);
    QImage snapshotCanvasForExport();
    // Draws the water of the canvas as it stands now into `imageView3` at
    // once (the export's frames cannot wait for the editor's water pass).
    void renderExportWater(const OEImageProperties& ip);
    void restoreSkyVideoPosition(ElementView* element, float value, double duration);
    // Writes the frames as "<exportFileStem>.mp4" in the caches folder
    // (repetitions, boomerang, cross-fade) and continues with
    // exportVideoFinished; an empty list ends the export without a file.
    virtual void buildVideoFromImageArray(QList<QImage> frames, qint32 frameRate, int repetitions, bool boomerang,
                                          int crossFadeLength);
    // Delivers the written video as the chosen output (main queue).
    void exportVideoFinished(const QString& file);
    // Makes a GIF of the video's frames and offers it to the export picker.
    void convertVideoToGIF(const QString& video);
    // Shows the outcome mark (and text) in the export HUD, hides it 1.6 s later.
    void finishExport(const std::optional<QString>& text, bool success);

    // Layout passes (EditorLayout.cpp) ---------------------------------------------------
    void viewDidLayoutSubviews();
    void layoutToolbars();
    void closeUpNarrowTopBar();
    void layoutLandscape();
    void layoutPortrait();
    // Places every bar, strip, slider, caption and button from the state, the
    // layout, the size and the selection (EditorScreenPlacement), and fits the
    // photo to the area they leave when that area changed.
    void layoutScreen();
    // The same on the next turn of the main queue, once for any number of
    // calls: for panels shown or hidden outside a state switch.
    void scheduleScreenLayout();
    // The area the bars leave for the photo (the editor's coordinates);
    // empty before the first placement.
    QRect photoArea() const { return photoArea_; }

    // View states (EditorViewStates.cpp) ---------------------------------------------
    void setViewState(MainViewState state);
    void setSidebarViewState(MainViewState state);
    void hideAllPanels();
    void deactivateSceneIcons();
    void hideSceneToolbar(bool animated);
    void showSceneToolbar(bool animated, bool markIcon) override;
    void setSceneTitle(const QString& title);
    void selectSkyElement();
    void refreshSkyTools();
    void updateElementEditability();

    // Canvas gestures and zoom (EditorGestures.cpp) ----
    // The canvas's gestures: made by the first load, a child of
    // `imageContainerView`; the view states set its pan's settings.
    QPointer<CanvasGestureRouter> panGestureRecognizer;
    // The canvas zoom stays within these limits.
    static constexpr double minimumCanvasZoom = 0.05;
    static constexpr double maximumCanvasZoom = 20;
    static double clampCanvasZoom(double zoom);
    // Installs the gesture router on `imageContainerView`.
    void setupGestureRecognizers();
    // Points are in the container's coordinates (those of the editor's view).
    void touchesBegan(const QPointF& point, bool onBackground);
    void touchesMoved(const QPointF& point);
    void touchesEnded();
    void handleTapWithGesture(const QPointF& location);
    void handleDoubleTapWithGesture(const QPointF& location);
    void handlePinchWithGesture(CanvasPinch& pinch);
    void handlePanWithGesture(CanvasPan& pan);
    static bool gestureRecognizerShouldRecognizeSimultaneously(CanvasGestureKind first, CanvasGestureKind second);
    // Whether an element of `groupID` belongs to `state` (its tools act on it).
    static bool elementGroupMatches(MainViewState state, qint64 groupID);
    void onZoomIn();
    void onZoomOne();
    void onZoomOut();
    // The element whose pinch resized it, until the pinch ends.
    QPointer<ElementView> pinchResizedElement;
    // The pan moved the lens-blur mask or the water line.
    bool panChangedImageProperties = false;

    // Mask tools (EditorMaskTools.cpp) ----
    // Wires the mask button, the mask tool icons and the mask slider (first load).
    void setupMaskTools();
    // Enters mask editing, or leaves it for the state it came from; always
    // empties the undo and redo stacks first.
    void onMaskEdit();
    void onMaskErase();
    void onMaskRestore();
    // The selected element's mask emptied, as one undo step.
    void onMaskReset();
    void onMaskOpacity();
    void onMaskSoftness();
    void onMaskSize();
    // The mask slider's touch: brush size, opacity or softness of the
    // selected element by `maskSliderMode`.
    void maskSliderDidChange(TouchPhase phase);
    // Captions of the mask tool icons, all inactive; each appearance runs it.
    void updateMaskTools();
    void deselectMaskIcons();
    void selectMaskBrush(ToolIconButton* icon, bool erase);

    // Selection, layer order, undo and redo (EditorSelection.cpp, EditorUndoRedo.cpp) ----------
    // Drops the selection (kept in maskMode) and hides the element tools.
    void deselectElements() override;
    void hideAllEditingHandlers();
    // Selects an unlocked, editable element and loads the tools of its type.
    void selectElement(ElementView* element);
    // `elementTypeArray` becomes the catalogue's types of `group`.
    void loadElementTypes(GroupType group);
    // Appends every catalogue type to `elementTypeArray`.
    void loadAllElementTypes();
    // `elementIcons` becomes the icons of `elementTypeArray`, in its order.
    void loadElementIcons();
    void layoutElementsView();
    // The first sky element on the canvas, or nullptr.
    ElementView* skyElementView();
    // Removes every element view from the canvas and clears the selection;
    // the element store keeps its states.
    void removeAllElements();
    void flipSelectedElement();
    // Places the sky's picture on the canvas as a new sky is placed.
    void resetSkyElement();
    // The element library: the split view's sidebar on the tablet idiom, a
    // page sheet elsewhere.
    void onShowElements();
    // Exchanges two element views in the layer order and stores the new
    // order (one undo step per live element).
    void moveLayer(const QString& fromID, const QString& toID) override;
    // ElementDelegate: what the editor does when an element view reports.
    void elementDidTap(ElementView* element) override;
    void elementDidBeginMoving(ElementView* element) override;
    void elementDidChangeMoving(ElementView* element) override;
    void elementDidEndMoving(ElementView* element) override;
    void elementDidBeginRotating(ElementView* element) override;
    void elementDidChangeRotating(ElementView* element) override;
    void elementDidEndRotating(ElementView* element) override;
    void elementDidBeginShadow(ElementView* element) override;
    void elementDidChangeShadow(ElementView* element) override;
    void elementDidEndShadow(ElementView* element) override;
    void elementDidClose(ElementView* element) override;
    // The layers panel as a popover on `layersIcon`; the same command
    // closes it while it shows. Nothing opens before a panel is registered.
    void onLayers();
    // Makes the layers panel for the editor (its delegate) and the canvas
    // view whose element views it lists; the panel registers it.
    using LayersPanelFactory = std::function<QWidget*(LayersDelegate& delegate, CanvasImageView* imageView)>;
    static void setLayersPanelFactory(LayersPanelFactory factory);
    static const LayersPanelFactory& layersPanelFactory();
    // The last layers panel opened.
    QPointer<QWidget> vc;
    // LayersDelegate (also moveLayer, deselectElements, showSceneToolbar and duplicateElement).
    CanvasView* layersCanvasView() const override;
    // The water shows the element as it now looks (its blend mode, shown or hidden) at once.
    void layerLookChanged(const QString& elementID) override;
    // The canvas pan (canvas gestures) pans only while this is set; the
    // rotate and shadow handles turn it off while they are dragged.
    bool panGestureEnabled = true;
    // Undo and redo.
    void onUndo();
    void onRedo();
    // Updates the undo and redo icons on the next turn of the main queue.
    void refreshUndoRedoIcons();
    // Each icon takes clicks exactly while its stack is not empty.
    void updateUndoRedoIcons();
    // Empties both stacks; the icons follow.
    void clearUndoHistory();
    // Makes the canvas or the base photo show the store's last state; true
    // when that was an element's.
    bool applyStoreLastState();
    // Puts the element views in the order a reopened project has: skies
    // first, then by the stored index.
    void orderElementViewsByIndex();
    // After an undo or redo: the store's last state, the order, and the water.
    void showStoreLastState();

    // Rendering and new base photos (EditorRendering.cpp) ------------------------------------
    void renderImage();
    void restoreImageView();
    QImage renderComposite();
    void setBaseImage(const QImage& image, bool resetCanvas, bool saveAfter, bool asNewProject);
    void fitImageView();
    // Where an aspect-fit image lies in `view`'s bounds (the bounds otherwise).
    static QRectF contentClippingRect(const CanvasImageView& view);
    // A small picture of the canvas, and one at the base photo's resolution.
    QImage thumbnailSize();
    QImage contentPixelSize();
    // Replaces `imageMetaData` whole; an empty dictionary leaves one entry,
    // orientation 0.
    void setNewImageMetaData(const QVariantMap& metadata) override;
    void singleImageSelected(const QImage& image, const QVariantMap& metadata, bool doSegmentation) override;
    // A photo that came with its depth map becomes the base photo as
    // `singleImageSelected` makes it; the map is not used.
    void setNewImage(const QImage& image, const QImage& depthMap, QPointF focusPoint, float focusDepth,
                     const QImage& nearFieldMap) override;
    // Shows the photo grid full screen over the editor, which answers it.
    void presentCustomImagePicker();
    // The picker answers the editor ignores.
    void imageSelectionCancelled() override;
    void setIsFavorite(bool favorite) override;
    void updatePhotoAsset(const QString& asset) override;
    void setDepthMetadata(const QVariantMap& metadata) override;
    void setMatteImage(const QImage& image) override;
    // A draft of a reduced photograph, for slider and mask drags while they move.
    void renderDraft();
    // Runs `then` once the final picture of the current state and its water
    // layer are on the canvas (at once when they are); outputs call it first.
    void settleRender(std::function<void()> then);
    // Renders already asked for show a replaced photograph: none reaches the canvas.
    void discardRenders();
    // The renders of the base photograph and the water pass (EditorRendering.cpp).
    struct RenderPipeline;
    std::shared_ptr<RenderPipeline> renderPipeline;

    // Adding and duplicating elements (EditorAddElements.cpp) ----------------------------------
    // A catalogue element at (x, y), the canvas centre when both are 0, selected
    // with its first state and one addition step; with `state`, that saved element
    // rebuilt under its ID with nothing recorded. Refuses the text and import
    // identities; a new lens flare goes to addElementView and yields none.
    ElementView* addElement(qint64 elementID, const std::optional<ElementState>& state, double x = 0, double y = 0);
    // A catalogue element (or lens flare) at a point, with its tools loaded.
    void addElementByType(qint64 elementID, double x, double y);
    // A new lens flare of the catalogue type; (0, 0) places it at a quarter of the canvas.
    void addElementView(qint64 elementType, double x, double y);
    // The flare placement behind addElementView; with `state` the flare is
    // rebuilt under the saved ID and put in the store unrecorded.
    ElementView* placeFlare(qint64 elementType, const std::optional<ElementState>& state, double x, double y);
    // The text drawn at 80 points (shrunk to fit 448) into a 512-point
    // picture, added as a text element; nothing for an empty text, an
    // invalid colour or a font family that is not installed.
    void addTextImageElement(const QString& text, const QString& fontName, const QColor& color);
    static QImage textPicture(const QString& text, const QString& fontName, const QColor& color);
    // A copy of the element with that ID, 10 points right of and below it;
    // nothing for a sky. Leaves both undo stacks empty.
    void duplicateElement(const QString& ID);
    void restoreElement(const ElementState& state);
    ElementView* restoreImportedElement(const QImage& image, const std::optional<ElementState>& state, bool isText);
    ElementView* restoreImportedSky(const QImage& image, const std::optional<ElementState>& state);
    // Takes every sky off the canvas and out of the store, without a step.
    // The skies a new sky replaces are kept aside: undoing the new sky's
    // addition brings them back, redoing it puts them aside again.
    void removeSkyElements();
    bool skyAdditionUndone(const QUuid& additionID);
    bool skyAdditionRedone(const QUuid& additionID);
    // The group that decides how an identity is added: its catalogue type's,
    // else that of the first type of the current group.
    std::optional<qint64> elementGroup(qint64 elementID) const;
    ElementDelegate* elementDelegate();
    void loadElementToolsFor(const OEElementType& type);
    void selectNewElement(ElementView* element);
    std::optional<QRectF> existingSkyFrame() const;
    double replaceSkies();
    QSizeF skyPictureSize(const QImage& picture) const;
    void placeSky(ElementView* sky, double baseline, const QImage& picture);
    void moveSceneToolbarAway();
    // Records a freshly imported picture, text or sky as one addition.
    void recordImport(ElementView* element);
    ElementView* buildImportedElement(const QImage& picture, bool isText, bool restoring);
    ElementView* buildImportedSky(const QImage& picture);
    void finishRestoredImport(ElementView* element, const std::optional<ElementState>& state);
    void replacedSkiesReplacedBy(const QUuid& additionID);
    void pruneAsideSkies();
    struct AsideSky {
        std::unique_ptr<ElementView> view;
        std::optional<ElementState> state;
        QPointer<ElementView> onCanvas;
    };
    struct SkyReplacement {
        QUuid additionID;
        std::vector<AsideSky> skies;
        bool onCanvas = false;
    };
    std::vector<AsideSky> pendingAsideSkies_;
    std::vector<SkyReplacement> skyReplacements_;

    // Drop import and layer import (EditorDrop.cpp, EditorLayerImport.cpp) ----------------
    // Lets pictures and catalogue identities be dropped on the editor (first load).
    void installDropInteraction();
    // Whether the editor takes a drop holding `data`: a picture, or text.
    bool dropInteractionCanHandle(const QMimeData& data) const;
    // The operation offered while a drag moves over the editor: a copy.
    Qt::DropAction dropInteractionSessionDidUpdate(const QMimeData& data) const;
    // Starts loading every dropped item; `location` in the editor's coordinates.
    void dropInteractionPerformDrop(const QMimeData& data, const QPointF& location);
    // The point of `imageView` (the canvas) under a point of the editor.
    QPointF canvasPointForEditorPoint(const QPointF& point) const;
    // Dropped text: the catalogue element it names (in decimal), added at
    // `canvasPoint` when it is an element or an overlay.
    void dropElement(const QString& text, const QPointF& canvasPoint);
    // A dropped picture, decoded: asks whether to make it a new project.
    // `fileName` is the dropped file's name (none for picture data);
    // `answered` runs once the alert is gone, whichever way it was closed.
    void dropPicture(const QImage& picture, const std::optional<QString>& fileName,
                     std::function<void()> answered = {});
    // The picture becomes the base photo of a new project; "New Project
    // Created" shows once the project is written.
    void createProjectFromDroppedPicture(const QImage& picture);
    // The integer a dropped text spells in decimal (an optional sign), else 0.
    static qint64 droppedElementID(const QString& text);
    // The limits of every picture brought in from outside (dropped, picked, pasted).
    static platform::ImageDecodeLimits importedPictureLimits();
    // The picture on the general pasteboard, decoded within those limits;
    // null when there is none or it is refused (refusals are logged).
    static QImage pasteboardPicture();

    // The import menu: a layer from a file, a layer from the pasteboard, cancel
    // (the scene toolbar's import button and the layers panel open it).
    void showImportLayerMenu() override;
    // The document types a layer is imported from, in the menu's order.
    static QStringList importLayerTypes();
    void importLayerFromFile(const QString& path);
    void pasteLayerFromClipboard();
    // The card explaining how skies and layers should be prepared.
    void onImportHelp();
    // ImagePickerControllerDelegate: a picture from an image picker becomes a
    // sky (`importLayerSky`) or a layer.
    void imagePickerController(ImagePickerController& picker, const QVariantMap& info) override;
    void imagePickerControllerDidCancel(ImagePickerController& picker) override;

    // Category tabs (EditorCategoryTabs.cpp) ---------------------------------------------
    void setElementCategoryTabs(GroupType group);
    void clearCategoryButtons();
    void setupElementCategoryTabs();
    void resetCategoryButtons();
    void selectElementCategory(CategoryButton* button, int section);
    void selectFirstElementCategory();
    void highlightCategoryButton(int index);
    void onCategory1();
    void onCategory2();
    void onCategory3();
    void onCategory4();
    void onCategory5();
    void onCategory6();
    void setupFilterCategoryTabs();
    void resetFilterCategoryButtons();
    void selectFilterCategory(CategoryButton* button, int section);
    void onFilterCategory1();
    void onFilterCategory2();
    void onFilterCategory3();
    void onFilterCategory4();
    void onFilterCategory5();
    std::shared_ptr<OEElementType> filterElementTypes(const IndexPath& indexPath, int group);
    std::shared_ptr<OEPreset> loadFilterPresets(const IndexPath& indexPath);

    // Collections and image steps (EditorCollections.cpp, EditorImageSteps.cpp) ----------
    // The editor answers the four collections as their data source and
    // delegate; a collection is told apart by comparing it with the four
    // fields (any other one counts as the element tool strip).
    void showElementTools(bool show);
    void resetElementToolCells();
    void selectElementTool();
    void selectFilterTool();
    // Built once by the first load, in the order preset picker, adjustment
    // tools, element library, element tools.
    void setupElementCollectionView();
    void setupFilterCollectionView();
    void setupElementToolCollectionView();
    void setupFilterToolCollectionView();
    // Renders the preset thumbnails of the current photo on a worker from a
    // snapshot taken here; the newest pass installs its list whole on the
    // main queue and the preset picker reloads 0.2 s later.
    void refreshFilterThumbnails();
    // Passes started; a finished pass whose number is older installs nothing.
    quint64 filterThumbnailPass = 0;
    int numberOfSections(CollectionView* collectionView) override;
    int numberOfItemsInSection(CollectionView* collectionView, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) override;
    QString dragTextForItem(CollectionView* collectionView, IndexPath indexPath) override;
    void willDisplayCell(CollectionView* collectionView, CollectionViewCell* cell, IndexPath indexPath) override;
    void didSelectItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) override;
    QMarginsF insetForSectionAtIndex(CollectionView* collectionView, int section);

    // Makes `imageState` and puts it in the element store without a step
    // (first load).
    void initImageState();
    // Records the live properties of the base photo as one image step.
    void recordImageState();
    // Makes a recorded image state current: a copy of its properties
    // becomes live, its preset current, and the canvas renders; the panels
    // show them (showImageProperties).
    void restoreImageState(const ElementState& state);
    // The grading sidebars' rows and the preset strip's mark show the base
    // photo's live properties and current preset.
    void showImageProperties();
    // Writes a water type's settings into the live properties and records a step.
    void applyReflectionPreset(const OEElementType& type);
    // Empties the history, then shows the crop screen over the editor.
    void onCropButton();
    void presentCropView();
    // Installs the cropped photo (its live properties kept) with a blank sky mask.
    void finishCrop(const QImage& croppedImage);
    void cropViewControllerDidCrop(CropViewController* controller, const QImage& croppedImage,
                                   const QImage& maskImage) override;
    void cropViewControllerDidCancel(CropViewController* controller) override;

    // Scene toolbar and split view (EditorSceneToolbar.cpp), tool slider (EditorToolSlider.cpp) ----
    // Wires the scene icons and the button that brings them back to their actions.
    void connectSceneToolbar();
    // Captions and fonts of the six tool icons; each appearance runs it.
    void setupSceneToolbar();
    // Spreads the scene icons over the toolbar's width (wider content that
    // scrolls when they do not fit) and puts the toolbar at its place for the
    // editor's height; every layout pass runs it.
    void layoutSceneToolbar();
    void onSceneSkies();
    void onSceneElements();
    void onSceneOverlays();
    void onSceneWater();
    void onSceneFilters();
    void onSceneAdjust();
    void onSceneLensBlur();
    // Hides the toolbar; the view state stays.
    void onSceneMask();
    void onSceneImport();
    void onSceneCrop();
    // Empties the undo and redo stacks and returns to the scene state.
    void onShowSceneIcons();
    // Presents the root tab bar.
    void onScenePro();
    // SplitViewControllerDelegate: the sidebar hiding or collapsing leaves
    // sidebar mode at once and returns to the scene state on the next turn.
    void willHideColumn(SplitViewController& splitView, SplitViewController::Column column) override;
    void didCollapse(SplitViewController& splitView) override;
    void interactivePresentationGestureDidEnd(SplitViewController& splitView) override;
    // PDLPhotoDelegate: the image picker for images and projects (the undo
    // history stays); showing the projects is the tab bar's business.
    void importFile() override;
    void showProjects() override;

    // Registers the tool slider's touch handling (press, moves and release on
    // its handle); the first load runs it.
    void setupToolSlider();
    // The main handler of the slider's touches; no phase: an event without touches.
    void sliderDidChange(std::optional<TouchPhase> phase);
    // Logs the began and moved phases.
    void sliderChanged(std::optional<TouchPhase> phase);
    // The end handler: every release and cancelled touch reaches it.
    void sliderEnded();
    void sliderCancelled();
    void onSlider();
    void handleSliderPhase(std::optional<TouchPhase> phase);
    // The range of the tool the slider edits now.
    SliderValueRange activeSliderRange() const;
    // The slider's value, snapped to the neutral point of its range.
    float sliderEventValue();
    void updateSliderLabel(float value);
    void hideSliderLabel();
    // The value the last release applied, until the end handler has run.
    std::optional<float> sliderReleaseValue;

    // Text elements (EditorSceneToolbar.cpp, panels/TextViewController.cpp) ----
    // The scene toolbar's text icon.
    QPointer<ToolIconButton> sceneTextIcon;
    // Enters the text state and presents the text editor as a form sheet; its
    // Done adds the text element (addTextImageElement).
    void onSceneText();

    // Project, edit, export and view commands (EditorCommands.cpp) ----------------------------
    // The menu actions take no sender.
    enum class SaveResult { nothingToSave, saved, failed };
    // Writes over the open project; a canvas of no project is written as a
    // new one when it holds work. Failures are left to the caller to report.
    SaveResult saveProject();
    // Writes the canvas as a new project and reports a failure.
    SaveResult saveNewProject();
    // The same, leaving a failure to the caller.
    SaveResult writeNewProject();
    // Saves the open project, then runs `replace` (which puts another photo
    // or project on the canvas); a failed save is reported and nothing is
    // replaced.
    void replaceCanvasAfterSaving(std::function<void()> replace);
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

    // Toasts over the editor's view.
    void showSavingHUD();
    // "Photo Saved", or `text` when given, then `hide` 1.5 s later.
    void showPhotoSavedToast(std::function<void()> hide, const QString& text = QString());
    void showCopiedToast();
    void showNewProjectToast();
    void showFailureToast(const QString& text);
    void reportSaveFailure();

    // The canvas view whose subviews are the element views (tag 999), in
    // layer order: `imageView` once the layout is built.
    QPointer<CanvasView> canvasView;
    QList<ElementView*> elementViews() const;
    // The image the exports use: the shown image, or the flattened canvas.
    std::optional<QImage> flattenedImage();

    // Projects and the last session (EditorProjects.cpp, EditorSession.cpp) ----
    // Shows a project's content record: the photo and sky mask at once, the
    // image properties and layers on the next main-queue turn, then the start
    // state with an empty undo history 0.2 s later. Callers make the
    // package's file name current first. A record without a photo is refused
    // with an alert and changes nothing; layers or properties that cannot be
    // read are reported, and the canvas is detached from the package.
    void openDocument(const PDLData& data);
    void loadProject(const PDLData& data);
    // QuennelViewDelegate: reads the package on a worker, then opens its
    // record on the main queue; an unreadable package changes nothing.
    void openDocumentAtURL(const QString& fileURL) override;
    // Puts `image` on a cleared canvas as a new project (written 0.3 s later).
    void startNewProject(const QImage& image);
    // Unties the canvas from the project it showed, before a new photo takes it.
    void detachFromOpenProject();
    // Whether the canvas still shows the photo installed when this was asked.
    std::function<bool()> photoStillShown() const;
    // Reads the package at `fileURL` off the main thread and opens it.
    void readAndOpenDocument(const QString& fileURL);
    // Set when a project opened only in part: the canvas belongs to no
    // package, and the next save writes a new project.
    bool projectDetached = false;
    // Whether the canvas belongs to no project yet holds the user's work (the
    // opening picture with a layer, a mask or grading): the next save makes
    // a project of it, so nothing that replaces the canvas discards it.
    bool holdsWorkOfNoProject() const;
    // Keeps `photo` as the session's picture, written off the main thread.
    void storeSessionPhoto(const QImage& photo);
    // The last session: the photo, properties and mask at once, the rendered
    // photo on the next turn, the layers 0.3 s later; the history ends empty.
    void restoreSession();
    void restoreSessionImage();
    void restoreSessionElements();
    // The session's layers rebuilt in index order, then its image states applied.
    void rebuildElementsFromStates();
    // Hands the live image properties to the session store, which keeps them.
    void storeImageProperties();
    // The states in ascending `index`; equal indexes keep the set's order.
    static QList<ElementState> statesInIndexOrder(const ElementStateSet& states);
    // A stored sky mask is used when its aspect ratio is within 0.0333 of the photo's.
    static bool sessionMaskFitsPhoto(QSizeF mask, QSizeF photo);

    // QuennelViewDelegate
    void singleImageSelectedNew(const QImage& image, const QVariantMap& metadata, bool doSegmentation) override;

    // ElementsViewDelegate
    void selectCatalogueElement(qint64 elementID) override;
    void addImportedElement(const QImage& image, bool isText) override;
    void addImportedSky(const QImage& image) override;

    // The image-picker types: images and project packages.
    static QStringList imagePickerTypes();

    // Showing the editor the first time runs its first load before anything shows.
    void setVisible(bool visible) override;

    // ---- the mask button and the selection (EditorSelection.cpp) ----
    // Shows the mask button, enabled and captioned, while the selected
    // element takes a mask in a state whose button paints it; hides it otherwise.
    void refreshMaskButton();
    // Whether the mask button can paint `element`'s mask: not a sky (skies
    // are not masked here) and not a lens flare (it has no picture).
    static bool elementTakesMask(const ElementView* element);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void viewDidLoad();
    RenderPipeline* renderPipelineForCore();
    void runWaterPass();
    // The water filter's recipe over the canvas as it is now, for `ip`.
    KernelImage waterRecipe(const OEImageProperties& ip);
    // Shows a finished water picture over the whole canvas.
    void showWater(const QImage& water);
    void showElementGroup(MainViewState state);
    void loadAdjustmentTools();
    void returnToSceneFromSidebar();
    void sliderMoved();
    void sliderReleased();
    void sliderEndHandler();
    void sliderFinished();
    void runSliderSteps(const QList<tool_slider::Step>& steps, float value, TouchPhase phase);
    void hideSelectedHandles();
    // The project thumbnail of the canvas with its handles hidden, corners
    // rounded by `cornerRadius`; the document icon when there is no canvas.
    QImage projectThumbnailSnapshot(int cornerRadius);

    bool viewLoaded_ = false;
    struct AutoresizedWidget {
        QPointer<QWidget> widget;
        QRect frame;
        AutoresizingMask mask;
        bool keepsY = false;
    };
    QList<AutoresizedWidget> autoresized_;
    QSize builtSize_;
    QRect photoArea_;
    bool screenLayoutPending_ = false;
    bool placingScreen_ = false;
    friend class ScreenPanelWatch;
    // Watches the panels for shows and hides; the last member, so it goes
    // first, before any panel it watches or anything it calls.
    std::unique_ptr<QObject> panelWatch_;
};
