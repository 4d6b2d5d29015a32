#include "editor/MainViewController.h"

#include "app/AppDelegate.h"
#include "app/KestruneManager.h"
#include "editor/panels/SidebarPanels.h"
#include "model/OEImage.h"
#include "model/RenderCoreInterface.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "render/KestruneCore.h"

#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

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

EditorPhotoView::EditorPhotoView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
}

void EditorPhotoView::setImage(const QImage& image)
{
    image_ = image;
    update();
}

QRect EditorPhotoView::aspectFitRect(const QSize& image, const QRect& bounds)
{
    if (image.isEmpty() || bounds.isEmpty())
        return {};
    const QSize fitted = image.scaled(bounds.size(), Qt::KeepAspectRatio);
    return QRect(bounds.x() + (bounds.width() - fitted.width()) / 2,
                 bounds.y() + (bounds.height() - fitted.height()) / 2, fitted.width(), fitted.height());
}

QRect EditorPhotoView::imageRect() const
{
    return aspectFitRect(image_.size(), rect().adjusted(24, 24, -24, -24));
}

void EditorPhotoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x0E, 0x0E, 0x10));
    if (image_.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!transform.isIdentity()) {
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.setTransform(transform, true);
        painter.translate(-centre);
    }
    painter.drawImage(imageRect(), image_);
}

void EditorPhotoView::setTransform(const QTransform& value)
{
    transform = value;
    update();
}

MainViewController::MainViewController(QWidget* parent)
    : QWidget(parent),
      sidebar_adjustments(std::make_unique<AdjustmentsViewHostViewController>()),
      sidebar_lensblur(std::make_unique<LensBlurViewHostViewController>()),
      sidebar_elements(std::make_unique<ElementsViewController>())
{
}

MainViewController::~MainViewController()
{
    AppDelegate* app = AppDelegate::shared();
    if (app && app->mvc == this)
        app->mvc = nullptr;
}

void MainViewController::showEvent(QShowEvent* event)
{
    loadViewIfNeeded();
    QWidget::showEvent(event);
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
    if (AppDelegate* app = AppDelegate::shared())
        app->mvc = this;
    KestruneManager::shared().mainViewController = this;
    isMaximized = platform::UserDefaults::shared().boolValue("WINDOW_SIZE_KEY");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* container = new QWidget(this);
    auto* containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    auto* canvas = new EditorPhotoView(container);
    containerLayout->addWidget(canvas);
    layout->addWidget(container);
    imageContainerView = container;
    imageView = canvas;

    const QImage photo = platform::Resources::shared().image("defaultImage.jpg");
    if (photo.isNull())
        platform::debugLog("defaultImage.jpg missing from the resources");
    installBasePhoto(photo);
}

void MainViewController::installBasePhoto(const QImage& photo)
{
    if (imageView)
        imageView->setImage(photo);
    if (photo.isNull())
        return;
    if (auto* core = dynamic_cast<KestruneCore*>(RenderCoreInterface::shared()))
        core->setImage(std::make_shared<OEImage>(photo));
}

void MainViewController::setViewState(MainViewState state)
{
    viewState = state;
}
