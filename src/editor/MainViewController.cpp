#include "editor/MainViewController.h"

#include "app/AppDelegate.h"
#include "app/KestruneManager.h"
#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "editor/panels/SidebarPanels.h"
#include "model/OEImage.h"
#include "model/RenderCoreInterface.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/vision/PDLDepthData.h"
#include "render/KestruneCore.h"
#include "render/RenderContext.h"
#include "render/kernels/ReflectionFilter.h"

#include <QDateTime>
#include <QResizeEvent>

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

MainViewController::MainViewController(QWidget* parent)
    : QWidget(parent),
      sidebarMode(platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad),
      sidebar_elements(std::make_unique<ElementsViewController>()),
      sidebar_adjustments(std::make_unique<AdjustmentsViewHostViewController>()),
      sidebar_lensblur(std::make_unique<LensBlurViewHostViewController>()),
      start(QDateTime::currentMSecsSinceEpoch() / 1000.0),
      pdlDepthData(std::make_unique<PDLDepthData>()),
      pdlPhoto(std::make_unique<PDLPhoto>())
{
}

MainViewController::~MainViewController()
{
    AppDelegate* app = AppDelegate::shared();
    if (app && app->mvc == this)
        app->mvc = nullptr;
    if (pdlPhoto->delegate == this)
        pdlPhoto->delegate = nullptr;
}

void MainViewController::showEvent(QShowEvent* event)
{
    loadViewIfNeeded();
    QWidget::showEvent(event);
}

void MainViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (imageContainerView)
        imageContainerView->setGeometry(rect());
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
    if (imageContainerView)
        imageContainerView->setGeometry(rect());

    const QString windowSizeKey = QStringLiteral("WINDOW_SIZE_KEY");
    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    isMaximized = defaults.isPresent(windowSizeKey) && defaults.boolValue(windowSizeKey);

    if (AppDelegate* app = AppDelegate::shared())
        app->mvc = this;
    for (CanvasImageView* layer : {imageView2.data(), imageView3.data()}) {
        if (!layer || !imageView)
            continue;
        layer->setAlpha(0);
        imageView->addSubview(layer);
        layer->setFrame(QRectF(QPointF(0, 0), imageView->bounds().size()));
    }
    KestruneManager::shared().mainViewController = this;
    pdlPhoto->delegate = this;

    const QImage photo = platform::Resources::shared().image("defaultImage.jpg");
    if (photo.isNull())
        platform::debugLog("defaultImage.jpg missing from the resources");
    installBasePhoto(photo);
}

void MainViewController::installBasePhoto(const QImage& photo)
{
    if (!imageView)
        return;
    imageView->setImage(photo);
    if (photo.isNull())
        return;
    // A canvas whose shorter side is 400 points, in the photo's proportions.
    const QSizeF size = photo.size().scaled(400, 400, Qt::KeepAspectRatioByExpanding);
    imageView->setBounds(QRectF(QPointF(0, 0), size));
    for (CanvasImageView* layer : {imageView2.data(), imageView3.data()})
        if (layer && layer->superview() == imageView)
            layer->setFrame(QRectF(QPointF(0, 0), size));
    onZoomToFit();
    if (auto* core = dynamic_cast<KestruneCore*>(RenderCoreInterface::shared()))
        core->setImage(std::make_shared<OEImage>(photo));
}

void MainViewController::setViewState(MainViewState state)
{
    viewState = state;
}

ElementView* MainViewController::selectedElement() const
{
    return _selectedElement.data();
}

// Element library -----------------------------------------------------------------------

void MainViewController::selectCatalogueElement(qint64 elementID)
{
    addElement(elementID, std::nullopt);
}

void MainViewController::addImportedElement(const QImage& image, bool isText)
{
    platform::debugLog(QStringLiteral("addImportedElement %1x%2 text %3")
                           .arg(image.width())
                           .arg(image.height())
                           .arg(isText));
}

void MainViewController::addImportedSky(const QImage& image)
{
    platform::debugLog(QStringLiteral("addImportedSky %1x%2").arg(image.width()).arg(image.height()));
}

// Photo holder -----------------------------------------------------------------------------

void MainViewController::importFile()
{
    presentImagePicker();
}

void MainViewController::showProjects() {}
