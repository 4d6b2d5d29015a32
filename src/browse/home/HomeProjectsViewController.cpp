#include "browse/home/HomeProjectsViewController.h"

#include "ai/image/KestruneUser.h"
#include "ai/launcher/ToolLauncher.h"
#include "browse/explore/stockphotos/UrlQueryItems.h"
#include "browse/home/ProjectCell.h"
#include "browse/home/ProjectCellThumbnailView.h"
#include "browse/home/WindowSizeToggle.h"
#include "common/Coordinator.h"
#include "editor/EditorHost.h"
#include "editor/MainViewController.h"
#include "editor/QuennelViewDelegate.h"
#include "editor/panels/CellImageView.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/net/ImageDownload.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/ImagePickerViewController.h"
#include "platform/ui/LinkOpener.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/SystemSymbol.h"
#include "platform/vision/PDLDepthData.h"
#include "render/support/PDLPhoto.h"
#include "settings/CloudManager.h"
#include "settings/InfoViewController.h"
#include "settings/NewsViewController.h"
#include "settings/SettingsViewController.h"
#include "settings/WelcomeViewController.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "storage/PDLEntry.h"
#include "storage/PDLMetadata.h"
#include "widgets/controls/CollectionViewFlowLayout.h"
#include "widgets/controls/SidewaysScrollArea.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdlib>

namespace {

using platform::ui::PresentationStyle;

constexpr const char* kNewsUpdated = "NEWS_UPDATED";
constexpr int kHeaderHeight = 84;
constexpr int kPageMargin = 40;

QFont avenir(double size) { return platform::ui::fontNamed(QStringLiteral("Avenir-Light"), size); }

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
    // Inside a scroll area the background role is Base, whose text role is Text.
    widget->setForegroundRole(QPalette::WindowText);
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(avenir(15));
    setTextColour(label, QColor::fromRgbF(1, 1, 1, 0.6));
    return label;
}

// A plain button of the page: a symbol and a title in white on a dark ground.
QPushButton* pageButton(const QString& title, const QString& symbol, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFont(avenir(15));
    button->setCursor(Qt::PointingHandCursor);
    if (!symbol.isEmpty()) {
        button->setIcon(platform::ui::systemSymbol(symbol, Qt::white));
        button->setIconSize(QSize(22, 22));
    }
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: rgba(255, 255, 255, 22); border: none; border-radius: 10px;"
        " padding: 10px 18px; }"
        "QPushButton:hover { background: rgba(255, 255, 255, 40); }"
        "QPushButton:pressed { background: rgba(255, 255, 255, 60); }"));
    return button;
}

// A button of the header: a symbol alone.
QPushButton* headerButton(const QString& symbol, const QString& tip, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setIcon(platform::ui::systemSymbol(symbol, Qt::white));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(44, 44);
    button->setFlat(true);
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    return button;
}

} // namespace

QList<std::pair<QString, QString>> HomeProjectsViewController::stockPhotoQueryItems()
{
    return {{QStringLiteral("fm"), QStringLiteral("jpg")},
            {QStringLiteral("w"), QStringLiteral("3000")},
            {QStringLiteral("q"), QStringLiteral("80")},
            {QStringLiteral("fit"), QStringLiteral("max")}};
}

std::optional<QUrl> HomeProjectsViewController::stockPhotoDownloadURL(const UnsplashPhoto& photo)
{
    const std::optional<QUrl> raw = photo.url(UnsplashPhoto::URLKind::raw);
    if (!raw)
        return std::nullopt;
    // Query items rather than text appended to the address: the raw address
    // may carry a query of its own or none at all.
    QList<URLQueryItem> items;
    for (const auto& [name, value] : stockPhotoQueryItems())
        items.append({name, value});
    return appendingQueryItems(*raw, items);
}

HomeProjectsViewController::HomeProjectsViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeProjectsViewController"));
}

HomeProjectsViewController::~HomeProjectsViewController()
{
    imageDataTask.cancel();
    platform::NotificationCenter::shared().removeAll(this);
}

void HomeProjectsViewController::showEvent(QShowEvent* event)
{
    loadViewIfNeeded();
    QWidget::showEvent(event);
    viewWillAppear();
}

void HomeProjectsViewController::loadViewIfNeeded()
{
    if (viewLoaded_)
        return;
    viewLoaded_ = true;
    viewDidLoad();
}

void HomeProjectsViewController::viewDidLoad()
{
    Coordinator::shared().setMenuState(MenuState::popupMode);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);
    buildViews();

    for (QPushButton* button : {photosButton2, filesButton2, projectsButton2, videoButton2})
        button->setIconSize(QSize(28, 28));
    ViewHelpers::addBlurBackground(headerView, ViewHelpers::BlurStyle::dark);

    QPointer<HomeProjectsViewController> self(this);
    platform::NotificationCenter::shared().observe(QString::fromLatin1(kNewsUpdated), this,
                                                   [self](const QString&, const QVariantMap&) {
                                                       if (self)
                                                           self->newsUpdate();
                                                   });
    // The news text's tap recogniser.
    newsTextView->installEventFilter(this);
    newsTextView->setText(CloudManager::shared().newsDescription);
    expandWindowButton->setVisible(true);
    updatePromotionButtons();
}

void HomeProjectsViewController::buildViews()
{
    homeScrollView = new QScrollArea(this);
    homeScrollView->setObjectName(QStringLiteral("homeScrollView"));
    homeScrollView->setFrameShape(QFrame::NoFrame);
    homeScrollView->setWidgetResizable(true);
    homeScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    homeScrollView->viewport()->setAutoFillBackground(false);
    homeScrollView->setStyleSheet(QStringLiteral(
        "QScrollArea { background: black; }"
        "QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 70); border-radius: 4px; min-height: 40px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));

    homeContentView = new QWidget();
    homeContentView->setObjectName(QStringLiteral("homeContentView"));
    homeContentView->setAutoFillBackground(true);
    QPalette black = homeContentView->palette();
    black.setColor(QPalette::Window, Qt::black);
    homeContentView->setPalette(black);
    auto* page = new QVBoxLayout(homeContentView);
    page->setContentsMargins(kPageMargin, kHeaderHeight + 24, kPageMargin, kPageMargin);
    page->setSpacing(18);

    newsTextView = new QLabel(homeContentView);
    newsTextView->setObjectName(QStringLiteral("newsTextView"));
    newsTextView->setWordWrap(true);
    newsTextView->setFont(avenir(18));
    newsTextView->setCursor(Qt::PointingHandCursor);
    setTextColour(newsTextView, QColor::fromRgbF(1, 1, 1, 0.85));
    page->addWidget(newsTextView);

    auto* features = new QGridLayout();
    features->setSpacing(16);
    newProjectButton = makeFeatureButton(QStringLiteral("CREATE"), &HomeProjectsViewController::onNewProject);
    portraitButton = makeFeatureButton(QStringLiteral("PORTRAIT"), &HomeProjectsViewController::onPortrait);
    expandButton = makeFeatureButton(QStringLiteral("EXPAND"), &HomeProjectsViewController::onExpand);
    replaceButton = makeFeatureButton(QStringLiteral("REPLACE"), &HomeProjectsViewController::onReplaceX);
    remixButton = makeFeatureButton(QStringLiteral("REMIX"), &HomeProjectsViewController::onRemix);
    analyzeButton = makeFeatureButton(QStringLiteral("ANALYZE"), &HomeProjectsViewController::onAnalyze);
    const QList<QPushButton*> order = {newProjectButton, portraitButton, expandButton,
                                       replaceButton,    remixButton,    analyzeButton};
    for (int k = 0; k < order.size(); ++k)
        features->addWidget(order[k], k / 3, k % 3);
    page->addLayout(features);

    auto* projectsHeader = new QHBoxLayout();
    projectsLabel = caption(QStringLiteral("RECENT PROJECTS"), homeContentView);
    projectsLabel->setObjectName(QStringLiteral("projectsLabel"));
    importFileButton = headerButton(QStringLiteral("square.grid.3x3.fill"), QStringLiteral("All projects"),
                                    homeContentView);
    importFileButton->setObjectName(QStringLiteral("importFileButton"));
    projectsHeader->addWidget(projectsLabel);
    projectsHeader->addStretch(1);
    projectsHeader->addWidget(importFileButton);
    page->addLayout(projectsHeader);

    projectsView = new QWidget(homeContentView);
    projectsView->setObjectName(QStringLiteral("projectsView"));
    projectsView->setFixedHeight(recentProjectSide + 20);
    auto* strip = new QVBoxLayout(projectsView);
    strip->setContentsMargins(0, 0, 0, 0);
    auto layout = std::make_unique<CollectionViewFlowLayout>();
    layout->setScrollDirection(Qt::Horizontal);
    layout->itemSize = QSizeF(recentProjectSide, recentProjectSide);
    layout->minimumInteritemSpacing = 16;
    layout->minimumLineSpacing = 16;
    projectsCollectionView = new CollectionView(std::move(layout), projectsView);
    projectsCollectionView->setObjectName(QStringLiteral("projectsCollectionView"));
    projectsCollectionView->setFrameShape(QFrame::NoFrame);
    projectsCollectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    projectsCollectionView->viewport()->setAutoFillBackground(false);
    projectsCollectionView->setStyleSheet(QStringLiteral(
        "QAbstractScrollArea { background: transparent; }"
        "QScrollBar:horizontal { height: 6px; background: transparent; margin: 0; }"
        "QScrollBar::handle:horizontal { background: rgba(255, 255, 255, 70); border-radius: 3px; min-width: 40px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }"));
    projectsCollectionView->registerCell(QString::fromLatin1(ProjectCell::reuseIdentifier),
                                         [] { return new ProjectCell; });
    projectsCollectionView->setDelegate(this);
    projectsCollectionView->viewport()->installEventFilter(this);
    strip->addWidget(projectsCollectionView);
    page->addWidget(projectsView);

    auto* shortcuts = new QHBoxLayout();
    shortcuts->setSpacing(12);
    photosButton2 = pageButton(QStringLiteral("Photos"), QStringLiteral("photo.on.rectangle"), homeContentView);
    filesButton2 = pageButton(QStringLiteral("Files"), QStringLiteral("folder"), homeContentView);
    projectsButton2 = pageButton(QStringLiteral("Projects"), QStringLiteral("square.grid.3x3.fill"), homeContentView);
    videoButton2 = pageButton(QStringLiteral("Video"), QStringLiteral("film"), homeContentView);
    for (QPushButton* button : {photosButton2, filesButton2, projectsButton2, videoButton2})
        shortcuts->addWidget(button);
    shortcuts->addStretch(1);
    page->addLayout(shortcuts);

    templatesLabel = caption(QStringLiteral("TEMPLATES"), homeContentView);
    templatesLabel->setObjectName(QStringLiteral("templatesLabel"));
    page->addWidget(templatesLabel);
    templatesButton = pageButton(QStringLiteral("Start from a free stock photo"), QStringLiteral("photo"),
                                 homeContentView);
    templatesButton->setMinimumHeight(64);
    page->addWidget(templatesButton);

    auto* more = new QHBoxLayout();
    more->setSpacing(12);
    gettingStartedButton = pageButton(QStringLiteral("Getting Started"), QStringLiteral("play.circle"),
                                      homeContentView);
    infoButton = pageButton(QStringLiteral("Info"), QStringLiteral("info.circle"), homeContentView);
    settingsButton = pageButton(QStringLiteral("Settings"), QStringLiteral("gearshape"), homeContentView);
    for (QPushButton* button : {gettingStartedButton, infoButton, settingsButton})
        more->addWidget(button);
    more->addStretch(1);
    app1Button = pageButton(QStringLiteral("App 1"), QString(), homeContentView);
    app2Button = pageButton(QStringLiteral("App 2"), QString(), homeContentView);
    app3Button = pageButton(QStringLiteral("App 3"), QString(), homeContentView);
    app4Button = pageButton(QStringLiteral("App 4"), QString(), homeContentView);
    for (QPushButton* button : {app1Button, app2Button, app3Button, app4Button})
        more->addWidget(button);
    page->addLayout(more);
    page->addStretch(1);

    homeScrollView->setWidget(homeContentView);

    headerView = new QWidget(this);
    headerView->setObjectName(QStringLiteral("headerView"));
    auto* header = new QHBoxLayout(headerView);
    header->setContentsMargins(kPageMargin - 8, 0, kPageMargin - 8, 0);
    homeButton = new QPushButton(QStringLiteral("HOME"), headerView);
    homeButton->setObjectName(QStringLiteral("homeButton"));
    homeButton->setFlat(true);
    homeButton->setFont(avenir(24));
    homeButton->setCursor(Qt::PointingHandCursor);
    homeButton->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; background: transparent; }"));
    whatsNewButton = headerButton(QStringLiteral("sparkles"), QStringLiteral("What's new"), headerView);
    expandWindowButton = headerButton(QStringLiteral("arrow.up.left.and.down.right.and.arrow.up.right.and.down.left"),
                                      QStringLiteral("Window size"), headerView);
    closeButton = headerButton(QStringLiteral("xmark"), QStringLiteral("Close"), headerView);
    expandWindowButton->setVisible(false);
    header->addWidget(homeButton);
    header->addStretch(1);
    header->addWidget(whatsNewButton);
    header->addWidget(expandWindowButton);
    header->addWidget(closeButton);
    headerView->raise();

    connect(homeButton, &QPushButton::clicked, this, &HomeProjectsViewController::onHome);
    connect(whatsNewButton, &QPushButton::clicked, this, &HomeProjectsViewController::onWhatsNew);
    connect(expandWindowButton, &QPushButton::clicked, this, &HomeProjectsViewController::onExpandWindow);
    connect(closeButton, &QPushButton::clicked, this, &HomeProjectsViewController::onClose);
    connect(importFileButton, &QPushButton::clicked, this, &HomeProjectsViewController::onImportFile);
    connect(photosButton2, &QPushButton::clicked, this, &HomeProjectsViewController::onImportPhotos);
    connect(filesButton2, &QPushButton::clicked, this, &HomeProjectsViewController::onFiles);
    connect(projectsButton2, &QPushButton::clicked, this, &HomeProjectsViewController::onShowProjects);
    connect(videoButton2, &QPushButton::clicked, this, &HomeProjectsViewController::onReplace);
    connect(templatesButton, &QPushButton::clicked, this, &HomeProjectsViewController::onTemplates);
    connect(gettingStartedButton, &QPushButton::clicked, this, &HomeProjectsViewController::onGettingStarted);
    connect(infoButton, &QPushButton::clicked, this, &HomeProjectsViewController::onShowInfo);
    connect(settingsButton, &QPushButton::clicked, this, &HomeProjectsViewController::onSettings);
    connect(app1Button, &QPushButton::clicked, this, &HomeProjectsViewController::onApp1);
    connect(app2Button, &QPushButton::clicked, this, &HomeProjectsViewController::onApp2);
    connect(app3Button, &QPushButton::clicked, this, &HomeProjectsViewController::onApp3);
    connect(app4Button, &QPushButton::clicked, this, &HomeProjectsViewController::onApp4);

    // Made while the screen comes on screen: shown explicitly.
    homeScrollView->show();
    headerView->show();
    resizeEvent(nullptr);
    // The strip asks for its rows once the page exists.
    projectsCollectionView->setDataSource(this);
}

QPushButton* HomeProjectsViewController::makeFeatureButton(const QString& title,
                                                           void (HomeProjectsViewController::*action)())
{
    auto* button = new QPushButton(homeContentView);
    button->setObjectName(title.toLower() + QStringLiteral("Button"));
    button->setMinimumHeight(200);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: #161618; }"));
    // The background picture is the button's first child view.
    auto* background = new CellImageView(button);
    background->setObjectName(QStringLiteral("backgroundImageView"));
    background->setClipsToBounds(true);
    background->setAttribute(Qt::WA_TransparentForMouseEvents);
    ViewHelpers::pinSubview(button, background);
    auto* label = new QLabel(title, button);
    label->setFont(avenir(22));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextColour(label, Qt::white);
    auto* column = new QVBoxLayout(button);
    column->setContentsMargins(24, 16, 24, 20);
    column->addStretch(1);
    column->addWidget(label);
    connect(button, &QPushButton::clicked, this, action);
    return button;
}

void HomeProjectsViewController::resizeEvent(QResizeEvent* event)
{
    if (event)
        QWidget::resizeEvent(event);
    if (!homeScrollView)
        return;
    homeScrollView->setGeometry(rect());
    headerView->setGeometry(0, 0, width(), kHeaderHeight);
    headerView->raise();
}

void HomeProjectsViewController::viewWillAppear()
{
    QPointer<HomeProjectsViewController> self(this);
    platform::Dispatch::mainAfter(1.0, [self] {
        if (self)
            CloudManager::shared().fetchNews();
    });

    platform::Resources& resources = platform::Resources::shared();
    const QList<std::pair<QPushButton*, const char*>> pictures = {
        {newProjectButton, "home_create0_wide2"}, {analyzeButton, "home_analyze11"},
        {replaceButton, "home_replace0_wide2"},   {expandButton, "home_expand0_wide"},
        {portraitButton, "home_portrait2_wide"},  {remixButton, "home_remix0_wide"}};
    for (const auto& [button, name] : pictures) {
        if (auto* background = button->findChild<CellImageView*>(QString(), Qt::FindDirectChildrenOnly))
            background->setImage(resources.image(QString::fromLatin1(name)));
    }
    for (QPushButton* button :
         {newProjectButton, portraitButton, expandButton, replaceButton, remixButton, analyzeButton}) {
        const QList<QWidget*> children = button->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        if (auto* first = children.isEmpty() ? nullptr : qobject_cast<CellImageView*>(children.first()))
            first->setContentMode(CellImageView::ContentMode::aspectFill);
    }

    platform::UserDefaults& defaults = platform::Services::current().defaults();
    if (!defaults.isPresent(QString::fromLatin1(newsShownKey))) {
        defaults.setBool(QString::fromLatin1(newsShownKey), true);
        platform::Dispatch::mainAfter(0.5, [self] {
            if (self)
                self->presentScreen(new NewsViewController(), PresentationStyle::formSheet, smallPopupSize, true,
                                    false);
        });
    }
}

bool HomeProjectsViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The strip scrolls only sideways: an up-and-down wheel turn goes on to
    // the page, as does a sideways one at either end of the strip.
    if (projectsCollectionView && watched == projectsCollectionView->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const bool taken = SidewaysScrollArea::scrollSideways(projectsCollectionView->horizontalScrollBar(), wheel);
        // Not taken, the turn is left to the page around the strip.
        wheel->setAccepted(taken);
        return taken;
    }
    if (watched == newsTextView && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && newsTextView->rect().contains(mouse->position().toPoint()))
            tapNews();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- presenting -------------------------------------------------------------

void HomeProjectsViewController::presentScreen(QWidget* screen, PresentationStyle style, QSize size, bool animated,
                                               bool nextTurn, std::function<void()> completion)
{
    QPointer<HomeProjectsViewController> self(this);
    QPointer<QWidget> shown(screen);
    auto present = [self, shown, style, size, animated, completion = std::move(completion)] {
        if (!shown)
            return;
        if (!self) {
            delete shown.data();
            return;
        }
        platform::ui::PresentationOptions options;
        options.style = style;
        options.preferredContentSize = size;
        options.animated = animated;
        platform::ui::Presenter::present(shown, self, options, completion);
    };
    if (nextTurn)
        platform::Dispatch::main(std::move(present));
    else
        present();
}

void HomeProjectsViewController::dismissHome(bool animated, std::function<void()> completion)
{
    QWidget* presented = platform::ui::Presenter::presentedScreen(this);
    if (presented && presented != this && platform::ui::Presenter::presentingScreen(presented) == this) {
        platform::ui::Presenter::dismiss(presented, animated, std::move(completion));
        return;
    }
    if (platform::ui::Presenter::isPresented(this)) {
        platform::ui::Presenter::dismiss(this, animated, std::move(completion));
        return;
    }
    if (completion)
        platform::Dispatch::main(std::move(completion));
}

// ---- actions ----------------------------------------------------------------

void HomeProjectsViewController::onNewProject()
{
    ToolLauncher::present(GenerativeTool::prompt, QImage(), this, this,
                          {.style = PresentationStyle::overFullScreen, .nextTurn = true});
}

void HomeProjectsViewController::tapNewProject(Qt::GestureState state)
{
    if (state == Qt::GestureFinished)
        onNewProject();
}

void HomeProjectsViewController::onPortrait()
{
    ToolLauncher::present(GenerativeTool::portrait, QImage(), this, this);
}

void HomeProjectsViewController::onExpand()
{
    ToolLauncher::present(GenerativeTool::expand, QImage(), this, this);
}

void HomeProjectsViewController::onReplace()
{
    ToolLauncher::present(GenerativeTool::video, QImage(), this, this,
                          {.style = PresentationStyle::overFullScreen, .nextTurn = true});
}

void HomeProjectsViewController::onReplaceX()
{
    ToolLauncher::present(GenerativeTool::replace, QImage(), this, this, {.nextTurn = true});
}

void HomeProjectsViewController::onRemix()
{
    ToolLauncher::present(GenerativeTool::remix, QImage(), this, this, {.nextTurn = true});
}

void HomeProjectsViewController::onAnalyze()
{
    ToolLauncher::present(GenerativeTool::analyze, QImage(), this, this, {.nextTurn = true});
}

void HomeProjectsViewController::onShowProjects()
{
    Coordinator::shared().menuState = MenuState::editMode;
    if (photoDelegate)
        photoDelegate->showProjects();
}

void HomeProjectsViewController::onImportFile() { onShowProjects(); }

void HomeProjectsViewController::onFiles()
{
    Coordinator::shared().menuState = MenuState::editMode;
    PDLPhotoDelegate* owner = photoDelegate;
    dismissHome(false, [owner] {
        if (owner)
            owner->importFile();
    });
}

void HomeProjectsViewController::onImportPhotos()
{
    // The photo library is a folder here: the picture picker opens on it.
    auto holder = std::make_shared<QPointer<platform::ui::ImagePickerViewController>>();
    QPointer<HomeProjectsViewController> self(this);
    auto* picker = new platform::ui::ImagePickerViewController(
        [self, holder](const QImage& image) {
            if (self)
                self->imagePicked(*holder, image);
        },
        [self, holder] {
            if (self)
                self->imagePickerCancelled(*holder);
        });
    *holder = picker;
    picker->setObjectName(QStringLiteral("ImagePickerViewController"));
    picker->fileDialog()->setDirectory(platform::PhotoLibrary::shared().folder());
    presentScreen(picker, PresentationStyle::formSheet, imagePickerSize, false, false);
}

void HomeProjectsViewController::imagePicked(const QPointer<platform::ui::ImagePickerViewController>& picker,
                                             const QImage& image)
{
    if (image.isNull() || !picker)
        return;
    QPointer<HomeProjectsViewController> self(this);
    platform::ui::Presenter::dismiss(picker, false, [self, image] {
        if (!self)
            return;
        PDLDepthDataDelegate* editor = self->delegate;
        platform::Dispatch::main([editor, image] {
            if (editor)
                editor->singleImageSelectedNew(image, QVariantMap(), false);
        });
        Coordinator::shared().menuState = MenuState::editMode;
        self->dismissHome(false);
    });
}

void HomeProjectsViewController::imagePickerCancelled(const QPointer<platform::ui::ImagePickerViewController>& picker)
{
    Coordinator::shared().menuState = MenuState::editMode;
    if (picker)
        platform::ui::Presenter::dismiss(picker, false);
}

void HomeProjectsViewController::onTemplates()
{
    UnsplashPhotoPickerConfiguration configuration(QString(), false,
                                                   UnsplashPhotoPickerConfiguration::defaultMemoryCapacity,
                                                   UnsplashPhotoPickerConfiguration::defaultDiskCapacity);
    configuration.editorialCollectionId = QStringLiteral("317099");
    configuration.collectionID = QStringLiteral("89420895");
    auto* picker = new UnsplashPhotoPicker(configuration);
    picker->photoPickerDelegate = this;
    presentScreen(picker, PresentationStyle::fullScreen, QSize(), false, false);
}

void HomeProjectsViewController::didSelectPhotos(UnsplashPhotoPicker*, const QList<UnsplashPhoto>& chosen)
{
    photos = chosen;
    if (!photos.isEmpty())
        downloadStockPhoto(photos.first());
}

void HomeProjectsViewController::downloadStockPhoto(const UnsplashPhoto& photo)
{
    const std::optional<QUrl> url = stockPhotoDownloadURL(photo);
    if (!url)
        return;
    // Only the newest choice may reach the editor.
    imageDataTask.cancel();
    QPointer<HomeProjectsViewController> self(this);
    imageDataTask = platform::ImageDownload::fetch(*url, [self](const platform::ImageDownloadResult& result) {
        if (!self)
            return;
        self->imageDataTask = platform::RemoteTask();
        if (result.outcome != platform::ImageDownloadOutcome::picture) {
            platform::Dispatch::main([self] {
                if (self)
                    self->showDownloadError();
            });
            return;
        }
        const QImage image = result.image;
        platform::Dispatch::main([self, image] {
            if (!self)
                return;
            if (self->delegate)
                self->delegate->singleImageSelectedNew(image, QVariantMap(), true);
            Coordinator::shared().menuState = MenuState::editMode;
            self->dismissHome(false);
        });
    });
}

void HomeProjectsViewController::showDownloadError()
{
    auto* alert = new platform::ui::ActionSheet(QStringLiteral("Download Error"),
                                                QStringLiteral("Unsplash not responding. Please try again later."),
                                                platform::ui::ActionSheet::Style::alert);
    alert->addAction(QStringLiteral("OK"), platform::ui::ActionSheet::ActionStyle::cancel);
    alert->present(this);
}

void HomeProjectsViewController::onHome()
{
    if (homeScrollView)
        homeScrollView->verticalScrollBar()->setValue(0);
}

void HomeProjectsViewController::onWhatsNew()
{
    presentScreen(new NewsViewController(), PresentationStyle::formSheet, smallPopupSize, true, false);
}

void HomeProjectsViewController::onGettingStarted()
{
    presentScreen(new WelcomeViewController(), PresentationStyle::formSheet, smallPopupSize, true, false);
}

void HomeProjectsViewController::onShowInfo()
{
    presentScreen(new InfoViewController(), PresentationStyle::formSheet, smallPopupSize, false, false);
}

void HomeProjectsViewController::onSettings()
{
    presentScreen(new SettingsViewController(), PresentationStyle::formSheet, smallPopupSize, true, false);
}

// This screen adds nothing after the switch.
void HomeProjectsViewController::onExpandWindow() { ::toggleWindowSize(kestruneDelegate); }

void HomeProjectsViewController::onClose()
{
    Coordinator::shared().menuState = MenuState::editMode;
    platform::NotificationCenter::shared().removeAll(this);
    if (platform::ui::Presenter::isPresented(this))
        platform::ui::Presenter::dismiss(this, true);
}

void HomeProjectsViewController::onApp1() { openPromotion(promoApp1Setting); }
void HomeProjectsViewController::onApp2() { openPromotion(promoApp2Setting); }
void HomeProjectsViewController::onApp3() { openPromotion(promoApp3Setting); }
void HomeProjectsViewController::onApp4() { openPromotion(promoApp4Setting); }

void HomeProjectsViewController::openPromotion(const char* setting)
{
    const QString address = platform::Services::current().settings().value(QString::fromLatin1(setting));
    if (!address.isEmpty())
        platform::ui::openLink(QUrl(address), platform::ui::LinkKind::web);
}

void HomeProjectsViewController::updatePromotionButtons()
{
    // A button whose page is not configured (or is no web page) would do
    // nothing: it is not shown.
    const QList<std::pair<QPushButton*, const char*>> buttons = {
        {app1Button, promoApp1Setting}, {app2Button, promoApp2Setting},
        {app3Button, promoApp3Setting}, {app4Button, promoApp4Setting}};
    for (const auto& [button, setting] : buttons) {
        const QString address = platform::Services::current().settings().value(QString::fromLatin1(setting));
        button->setVisible(platform::ui::isOpenableLink(QUrl(address), platform::ui::LinkKind::web));
    }
}

void HomeProjectsViewController::tapNews()
{
    const QString link = CloudManager::shared().newsUrl;
    if (link.isEmpty())
        return;
    // The link comes from a server record: only web pages are opened.
    platform::ui::openLink(QUrl(link), platform::ui::LinkKind::web);
}

void HomeProjectsViewController::newsUpdate()
{
    QPointer<HomeProjectsViewController> self(this);
    platform::Dispatch::main([self] {
        if (self && self->newsTextView)
            self->newsTextView->setText(CloudManager::shared().newsDescription);
    });
}

// ---- recent projects --------------------------------------------------------

void HomeProjectsViewController::fillObjectsIfNeeded()
{
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    if (objects.isEmpty() && !library.objects.isEmpty())
        objects = library.getTopSortedObjects();
}

int HomeProjectsViewController::numberOfItemsInSection(CollectionView*, int)
{
    fillObjectsIfNeeded();
    return int(objects.size());
}

CollectionViewCell* HomeProjectsViewController::cellForItemAtIndexPath(CollectionView* collectionView,
                                                                       IndexPath indexPath)
{
    fillObjectsIfNeeded();
    auto* cell = static_cast<ProjectCell*>(
        collectionView->dequeueReusableCell(QString::fromLatin1(ProjectCell::reuseIdentifier), indexPath));
    if (!cell || indexPath.item < 0 || indexPath.item >= objects.size())
        return cell;
    const std::shared_ptr<PDLEntry>& entry = objects[indexPath.item];
    cell->thumbnailImageView->setImage(entry->metadata ? entry->metadata->thumbnail : QImage());
    cell->titleLabel->setText(QString());
    cell->titleLabel->setHidden(true);
    cell->entry = entry;
    cell->delegate = this;
    cell->options->setHidden(true);
    cell->options->setEnabled(false);
    cell->cellSize = recentProjectSide;
    cell->placeThumbnail(recentProjectSide);
    return cell;
}

void HomeProjectsViewController::didSelectItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath)
{
    collectionView->deselectItem(indexPath);
    openRecentProject(indexPath.item);
}

void HomeProjectsViewController::openRecentProject(int index)
{
    if (index < 0 || index >= objects.size())
        return;
    const QString path = objects[index]->fileURL;
    QPointer<HomeProjectsViewController> self(this);
    platform::Dispatch::global([self, path] {
        PDLDocument document(path);
        std::shared_ptr<PDLData> data;
        if (document.open())
            data = document.data();
        document.close();
        platform::Dispatch::main([self, path, data] {
            // A package without a photo counts as unreadable: opening it
            // would leave the editor on a project its next save damages.
            if (!self || !data || data->photo.isNull())
                return;
            DocumentManager::sharedDocumentManager().currentDocName = QFileInfo(path).fileName();
            if (MainViewController* editor = EditorHost::shared().mainViewController)
                editor->openDocument(*data);
            Coordinator::shared().menuState = MenuState::editMode;
            self->dismissHome(true);
        });
    });
}

// ---- answers to the presented screens ----------------------------------------

void HomeProjectsViewController::createImage(const QString& prompt)
{
    KestruneUser::shared().lastPrompt = prompt;
    // This screen is opened without an owner.
    ToolLauncher::present(GenerativeTool::prompt, QImage(), this, nullptr,
                          {.style = PresentationStyle::overFullScreen, .nextTurn = true});
}

void HomeProjectsViewController::useImage(const QImage& image, const QString&)
{
    QuennelViewDelegate* editor = quennelViewDelegate;
    dismissHome(false, [editor, image] {
        if (editor)
            editor->singleImageSelectedNew(image, QVariantMap(), false);
    });
}

void HomeProjectsViewController::openProject(const std::shared_ptr<PDLEntry>& entry)
{
    QuennelViewDelegate* editor = quennelViewDelegate;
    const QString path = entry ? entry->fileURL : QString();
    dismissHome(false, [editor, path] {
        if (editor && !path.isEmpty())
            editor->openDocumentAtURL(path);
    });
}

void HomeProjectsViewController::createVideo(const QImage& image)
{
    ToolLauncher::present(GenerativeTool::video, image, this, this,
                          {.style = PresentationStyle::overFullScreen, .nextTurn = true});
}

QSize HomeProjectsViewController::toggleWindowSize() { return kPopupContentSize; }

void HomeProjectsViewController::closeBrowser() { dismissHome(false); }

void HomeProjectsViewController::recreateImage(const QString& prompt)
{
    KestruneUser::shared().lastPrompt = prompt;
    ToolLauncher::present(GenerativeTool::prompt, QImage(), this, this,
                          {.style = PresentationStyle::overFullScreen, .size = QSize()});
}
