#include "editor/MainViewController.h"

#include "ai/image/KestruneUser.h"
#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/KestruneData.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "catalogue/OEPreset.h"
#include "common/SharedConstants.h"
#include "editor/EditorHost.h"
#include "editor/panels/SidebarPanels.h"
#include "editor/skyvideo/SkyVideoPlayer.h"
#include "editor/tools/ElementToolManager.h"
#include "editor/tools/FilterToolManager.h"
#include "model/OEImage.h"
#include "model/RenderCoreInterface.h"
#include "model/SessionManager.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"
#include "platform/log/LogCategories.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/LinkOpener.h"
#include "platform/vision/PDLDepthData.h"
#include "render/KestruneCore.h"
#include "render/RenderContext.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/ReflectionFilter.h"
#include "settings/CloudManager.h"
#include "storage/DocumentManager.h"
#include "widgets/controls/CategoryButton.h"
#include "widgets/controls/CollectionView.h"
#include "widgets/feedback/helpers/PDLSlider.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QDateTime>
#include <QScrollArea>
#include <QToolButton>
#include <QDebug>
#include <QResizeEvent>
#include <QShowEvent>
#include <QUrl>

const char* mainViewStateName(MainViewState state)
{
    switch (state) {
    case MainViewState::sceneMode: return "sceneMode";
    case MainViewState::skyMode: return "skyMode";
    case MainViewState::elementsMode: return "elementsMode";
    case MainViewState::overlaysMode: return "overlaysMode";
    case MainViewState::textMode: return "textMode";
    case MainViewState::reflectionMode: return "reflectionMode";
    case MainViewState::filters: return "filters";
    case MainViewState::adjustMode: return "adjustMode";
    case MainViewState::maskMode: return "maskMode";
    case MainViewState::lensBlurMode: return "lensBlurMode";
    }
    return "";
}

namespace {

using platform::ui::DeviceIdiom;

bool isPhone() { return platform::ui::currentIdiom() == DeviceIdiom::phone; }

bool isElementLibraryState(MainViewState state)
{
    return state == MainViewState::elementsMode || state == MainViewState::overlaysMode ||
           state == MainViewState::textMode;
}

} // namespace

MainViewController::MainViewController(QWidget* parent)
    : QWidget(parent),
      sidebarMode(platform::ui::currentIdiom() == DeviceIdiom::pad),
      sidebar_elements(std::make_unique<ElementsViewController>()),
      sidebar_adjustments(std::make_unique<AdjustmentsViewHostViewController>()),
      sidebar_lensblur(std::make_unique<LensBlurViewHostViewController>()),
      start(QDateTime::currentMSecsSinceEpoch() / 1000.0),
      filterToolManager(std::make_unique<FilterToolManager>()),
      elementToolManager(std::make_unique<ElementToolManager>()),
      pdlDepthData(std::make_unique<PDLDepthData>()),
      pdlPhoto(std::make_unique<PDLPhoto>())
{
}

MainViewController::~MainViewController()
{
    EditorHost::shared().editorWillBeDestroyed(this);
    if (pdlPhoto->delegate == this)
        pdlPhoto->delegate = nullptr;
    const auto release = [this](auto* sidebar) {
        if (sidebar->delegate == this)
            sidebar->delegate = nullptr;
    };
    release(sidebar_elements.get());
    release(sidebar_adjustments.get());
    release(sidebar_lensblur.get());
}

void MainViewController::setVisible(bool visible)
{
    if (visible)
        loadViewIfNeeded();
    QWidget::setVisible(visible);
}

void MainViewController::showEvent(QShowEvent* event)
{
    // A window coming back from the task bar is no new appearance.
    const bool appearance = !event->spontaneous();
    if (appearance)
        viewWillAppear();
    QWidget::showEvent(event);
    if (appearance)
        viewDidAppear();
}

void MainViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (imageContainerView)
        imageContainerView->setGeometry(rect());
    if (!viewLoaded_)
        return;
    if (event->oldSize().isValid() && event->oldSize() != event->size())
        viewWillTransition(event->size());
    autoresizeScreen();
    viewDidLayoutSubviews();
}

void MainViewController::loadViewIfNeeded()
{
    if (viewLoaded_)
        return;
    viewLoaded_ = true;
    viewDidLoad();
}

void MainViewController::viewDidLoad()
{
    buildScreenLayout();
    // The icons show the stacks from the start, not only after a first step.
    updateUndoRedoIcons();
    connectSkyVideoSlider();
    if (imageContainerView)
        imageContainerView->setGeometry(rect());
    autoresizeScreen();
    connectSceneToolbar();
    setupToolSlider();
    // The canvas gestures (pinch, pan, tap, double tap) and the zoom buttons.
    setupGestureRecognizers();
    setupMaskTools();

    // The window flag: false unless the key holds a value.
    const QString windowSizeKey = QStringLiteral("WINDOW_SIZE_KEY");
    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    isMaximized = false;
    if (defaults.isPresent(windowSizeKey))
        isMaximized = defaults.boolValue(windowSizeKey);

    sidebar_elements->delegate = this;
    sidebar_adjustments->delegate = this;
    sidebar_lensblur->delegate = this;

    // The adjustments table is not loaded: the grading sliders are described
    // once, by their slider rows (editor/panels/AdjustmentSliders).
    KestruneData& aiTables = KestruneData::shared();
    aiTables.loadBlurTypes();
    aiTables.loadStyleTypes();
    aiTables.loadPromptDetails();
    aiTables.loadInspirationImages();
    aiTables.loadRemixStyleTypes();
    aiTables.loadVideoPresetTypes();

    // Leaves the main thread by itself; nobody waits for it.
    CloudManager::shared().fetchNews();

    reflectionFilter = std::make_unique<ReflectionFilter>(KernelRegistry::shared());

    EditorHost::shared().editorDidLoad(this);

    for (CanvasImageView* layer : {imageView2.data(), imageView3.data()}) {
        if (!layer || !imageView)
            continue;
        layer->setAlpha(0);
        imageView->addSubview(layer);
        layer->setFrame(QRectF(QPointF(0, 0), imageView->bounds().size()));
    }

    if (platform::ui::currentIdiom() == DeviceIdiom::pad) {
        ViewHelpers::addBlurBackground(toolbarView.data(), ViewHelpers::BlurStyle::dark);
        ViewHelpers::addBlurBackground(sceneToolbarScrollView.data(), ViewHelpers::BlurStyle::dark);
        if (sceneToolbarView) {
            sceneToolbarView->setAutoFillBackground(false);
            sceneToolbarView->setStyleSheet(QStringLiteral("background: transparent;"));
        }
    }

    OELoadManager::shared().loadData();
    if (auto* core = dynamic_cast<KestruneCore*>(RenderCoreInterface::shared()))
        core->context = std::make_shared<RenderContext>();
    EditorHost::shared().mainViewController = this;
    pdlPhoto->delegate = this;
    loadAllFilters();

    setupFilterCollectionView();
    filterToolManager->loadTools();
    setupFilterToolCollectionView();
    loadAllElementTypes();
    setupElementCollectionView();
    OEElementType skyType;
    skyType.skyLayer = true;
    elementToolManager->loadTools(skyType);
    setupElementToolCollectionView();
    // After every control exists, so none of them takes the keyboard away.
    setupKeyboardFocus();

    QPointer<MainViewController> self(this);
    platform::Dispatch::mainAfter(0.1, [] { DocumentManager::sharedDocumentManager().initDocumentManager(); });

    const QString documents = platform::Services::current().folders().documents();
    if (!documents.isEmpty())
        qCInfo(lcEditor).noquote() << "document folder: " + QUrl::fromLocalFile(documents).toString();

    initImageState();
    context = std::make_shared<RenderContext>();

    SessionManager& session = SessionManager::shared();
    session.initSession();
    session.loadSession();
    KestruneUser::shared().load();

    // A session whose photo could not be read starts as a first launch.
    if (session.imageStored && !session.image.isNull()) {
        restoreSession();
        platform::Dispatch::mainAfter(0.2, [self] {
            if (!self)
                return;
            self->deselectElements();
            self->onScenePro();
        });
    } else {
        const QImage photo = platform::Resources::shared().image(QStringLiteral("defaultImage.jpg"));
        if (!photo.isNull())
            setBaseImage(photo, false, false, false);
        platform::Dispatch::mainAfter(0.33, [self] {
            if (self)
                self->onScenePro();
        });
    }

    installDropInteraction();
}

void MainViewController::viewWillAppear()
{
    const QList<QPair<CollectionView*, QWidget*>> strips = {{elementToolCollectionView, elementToolsView},
                                                             {elementCollectionView, elementsView},
                                                             {filterToolCollectionView, filterToolsView}};
    for (const auto& [collection, holder] : strips)
        if (collection && holder)
            collection->setGeometry(QRect(QPoint(0, 0), holder->size()));

    setupElementCategoryTabs();
    if (categoryButton1)
        categoryButton1->applyActiveLook();
    setupFilterCategoryTabs();
    if (filterCategoryButton1)
        filterCategoryButton1->applyActiveLook();
}

void MainViewController::viewDidAppear()
{
    setupSceneToolbar();
    selectElementTool();
    updateMaskTools();
    layoutToolbars();
    if (platform::ui::currentIdiom() == DeviceIdiom::pad) {
        if (height() > width())
            layoutPortrait();
        else
            layoutLandscape();
    }
    setViewState(isPhone() ? MainViewState::sceneMode : MainViewState::adjustMode);
}

void MainViewController::viewWillTransition(const QSize&)
{
    if (isPhone())
        setViewState(MainViewState::sceneMode);
}

// Selection and element tools ---------------------------------------------------------------

ElementView* MainViewController::selectedElement() const
{
    return _selectedElement.data();
}

void MainViewController::setSelectedElement(ElementView* element)
{
    ElementView* current = _selectedElement.data();
    if (current) {
        if (!element || element != current) {
            current->setShowEditingHandlers(false);
            current->updateEditingHandlers();
            _selectedElement = element;
        }
    } else {
        _selectedElement = element;
    }
    if (_selectedElement && viewState != MainViewState::maskMode) {
        _selectedElement->setShowEditingHandlers(true);
        _selectedElement->updateEditingHandlers();
    }
    // The mask button and the tools follow what is selected.
    scheduleScreenLayout();
}

void MainViewController::refreshElementTools(bool show)
{
    if (elementToolsView)
        elementToolsView->setHidden(!show);
    if (!isPhone()) {
        if (slider)
            slider->setHidden(!show);
        return;
    }
    if (!show) {
        if (slider)
            slider->hide();
        return;
    }
    if (ElementView* element = selectedElement()) {
        if (!isElementLibraryState(viewState))
            return;
        const std::shared_ptr<OEElementType> type = OELoadManager::shared().getElementByType(element->elementID);
        if (!type)
            return;
        elementToolManager->loadTools(*type);
        if (elementToolCollectionView)
            elementToolCollectionView->reloadData();
        selectElementTool();
        if (slider)
            slider->setValue(elementToolManager->activeToolValue());
        return;
    }
    refreshSkyTools();
    if (slider)
        slider->hide();
}

void MainViewController::toggleElementTools()
{
    if (isElementLibraryState(viewState) && !selectedElement())
        return;
    if (!elementToolsView)
        return;
    const bool hidden = elementToolsView->isHidden();
    if (slidersIcon)
        ViewHelpers::setAlpha(slidersIcon.data(), hidden ? 1.0 : 0.4);
    refreshElementTools(hidden);
}

std::optional<MainViewController::SkyVideoStep> MainViewController::skySliderStep(double x, const QRectF& frame,
                                                                                  double value, double maximum)
{
    if (frame.width() <= 0)
        return std::nullopt;
    const double tapped = maximum * (x - frame.left()) / frame.width();
    if (tapped > value + 0.03)
        return SkyVideoStep::forward;
    if (tapped < value - 0.03)
        return SkyVideoStep::backward;
    return std::nullopt;
}

void MainViewController::skySliderTapped(double x)
{
    if (!skyVideoSlider)
        return;
    const std::optional<SkyVideoStep> step =
        skySliderStep(x, QRectF(skyVideoSlider->geometry()), skyVideoSlider->value(), skyVideoSlider->maximumValue());
    if (!step)
        return;
    stepSkyVideo(*step);
    qCInfo(lcEditor).noquote() << (*step == SkyVideoStep::forward ? "sky video FORWARD" : "sky video BACKWARD");
}

void MainViewController::onHelp()
{
    const QString address = platform::Services::current().settings().value(QString::fromLatin1(kHelpSetting));
    platform::ui::openLink(QUrl(address));
}

void MainViewController::loadAllFilters()
{
    for (const std::shared_ptr<OEPreset>& preset : OELoadManager::shared().presetTypes)
        allFilters.append(preset);
}

