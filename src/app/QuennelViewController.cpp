/*
 * Runs the tabbed screen that opens over the editor, with a stack of screens above a strip of
 * tabs. Its contents are built on first show, or earlier when a call needs them; home and projects
 * get tabs then, and the image screen joins when a prompt is first sent to it. Requests from the
 * tabs go on to the editor through the two delegates, or open a tool over this screen. Prompts
 * travel through the shared KestruneUser. When the screen is dismissed, the menu state returns to
 * editMode.
 */
#include "app/QuennelViewController.h"

#include "ai/image/KestruneController.h"
#include "ai/image/KestruneUser.h"
#include "ai/launcher/ToolLauncher.h"
#include "ai/screens/CreateVideoViewHost.h"
#include "ai/video/ModelManager.h"
#include "app/AppDelegate.h"
#include "app/KestruneManager.h"
#include "browse/home/HomeViewHostViewController.h"
#include "browse/home/ProjectsViewHost.h"
#include "common/SharedConstants.h"
#include "editor/MainViewController.h"
#include "editor/QuennelViewDelegate.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "storage/PDLEntry.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QShowEvent>
#include <QStackedWidget>
#include "platform/ui/FontSubstitution.h"

#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The tab strip: the panel colour under gray light titles, the selected one
// white and heavy, in the design's Avenir through the font substitution.
QString tabBarStyle()
{
    // HexRgb gives the "#rrggbb" form that style sheets read. The two-argument arg() call below
    // fills each %1 and %2 in one pass.
    const QString panel = panelColor().name(QColor::HexRgb);
    const QString family = platform::ui::fontSubstitute(QStringLiteral("Avenir-Light")).family;
    return QStringLiteral(
               "QWidget#tabStrip { background: %1; }"
               "QTabBar { background: %1; border: none; }"
               "QTabBar::tab { background: %1; color: gray; font-family: '%2'; font-weight: 300;"
               " font-size: 14px; padding: 10px 28px; border: none; min-width: 120px; }"
               "QTabBar::tab:selected { color: white; font-weight: 800; }")
        .arg(panel, family);
}

} // namespace

// Builds no tabs: until loadViewIfNeeded() has run, the tab bar and the screens do not exist.
QuennelViewController::QuennelViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QuennelViewController"));
}

// Members go before the QWidget base, so the unique_ptr tabs are deleted first and leave their
// parent on the way. The base then finds only the remaining children, and nothing is deleted
// twice.
QuennelViewController::~QuennelViewController() = default;

QuennelViewController* QuennelViewController::presentOver(MainViewController* editor)
{
    auto* tabBar = new QuennelViewController();
    // The delegates are set before presenting, so they are in place by the time the screen shows
    // and its tabs can call back.
    tabBar->quennelViewDelegate = editor;
    tabBar->photoDelegate = editor;
    platform::ui::PresentationOptions options;
    if (platform::ui::currentIdiom() == platform::ui::DeviceIdiom::phone) {
        options.style = platform::ui::PresentationStyle::fullScreen;
    } else {
        options.style = platform::ui::PresentationStyle::formSheet;
        options.preferredContentSize = kTabBarPresentedSize;
        // Written straight to the field, as there is no presentation to resize yet;
        // fitPreferredContentSize() later decides from this value.
        tabBar->preferredContentSize_ = kTabBarPresentedSize;
    }
    options.animated = false;
    platform::ui::Presenter::present(tabBar, editor, options);
    return tabBar;
}

void QuennelViewController::loadViewIfNeeded()
{
    if (viewLoaded_)
        return;
    // Set before the build, so a nested call returns at once. A second build would create the tabs
    // and connections again.
    viewLoaded_ = true;
    viewDidLoad();
}

namespace {

// The small symbol scale draws the glyph at about four fifths of its default size.
constexpr double kSmallSymbolScale = 0.78;
constexpr int kTabIconSide = 22;

} // namespace

// Draws the symbol in white, centred in the square left by the insets. With side 22 and insets of
// 2 the area is 18 wide, so a standard glyph is 18 pixels at (2, 2). A small one without insets is
// 22 × 0.78 = 17.16, rounded to 17, also at (2, 2). Without a symbol, or when the insets use up
// the square, the image stays transparent.
QImage TabItem::image(int side) const
{
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before drawing.
    canvas.fill(Qt::transparent);
    const QRect area = QRect(0, 0, side, side).marginsRemoved(imageInsets);
    if (symbol.isEmpty() || area.width() <= 0 || area.height() <= 0)
        return canvas;
    const double factor = scale == SymbolScale::small ? kSmallSymbolScale : 1.0;
    const int glyph = std::max(1, int(std::lround(std::min(area.width(), area.height()) * factor)));
    const QImage drawn = platform::ui::systemSymbolImage(symbol, glyph, Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(QPoint(area.x() + (area.width() - glyph) / 2, area.y() + (area.height() - glyph) / 2), drawn);
    return canvas;
}

QIcon TabItem::icon(int side) const
{
    return QIcon(QPixmap::fromImage(image(side)));
}

// Appends to the list, the stack and the strip together, so one index means the same screen in all
// three. The screen's TabItem must already be in tabItems_; otherwise the tab gets a default one.
void QuennelViewController::addTab(QWidget* screen)
{
    const TabItem item = tabItems_.value(screen);
    tabs_.append(screen);
    stack_->addWidget(screen);
    tabBar_->addTab(item.icon(kTabIconSide), item.title);
}

void QuennelViewController::viewDidLoad()
{
    ModelManager::shared().resumeVideoJob();
    platform::NotificationCenter::shared().observe(QStringLiteral("RENDER_VIDEO_UPDATED"), this,
                                                   [this](const QString&, const QVariantMap&) { videoCompleted(); });

    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    stack_ = new QStackedWidget(this);
    // The stretch of 1 gives the stack the spare height, and the strip keeps its own.
    layout->addWidget(stack_, 1);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("tabStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(tabBarStyle());
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 4, 0, 6);
    tabBar_ = new QTabBar(strip);
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);
    tabBar_->setIconSize(QSize(kTabIconSide, kTabIconSide));
    // Clicking a tab leaves the keyboard focus where it was.
    tabBar_->setFocusPolicy(Qt::NoFocus);
    stripLayout->addStretch(1);
    stripLayout->addWidget(tabBar_);
    stripLayout->addStretch(1);
    layout->addWidget(strip);

    const QMargins twoPoints(2, 2, 2, 2);
    auto* home = new HomeViewHostViewController();
    home->delegate = this;
    homeView = home;
    tabItems_.insert(home, {QStringLiteral("HOME"), QStringLiteral("infinity"), TabItem::SymbolScale::standard, {}});

    // The image and video screens are made without a parent and without a tab, so the unique_ptrs
    // own them. showImageTab() adds the image screen later.
    createTabOwned_ = std::make_unique<KestruneController>();
    createTabOwned_->delegate = this;
    createTab = createTabOwned_.get();
    tabItems_.insert(createTab.data(),
                     {QStringLiteral("IMAGE"), QStringLiteral("photo"), TabItem::SymbolScale::standard, twoPoints});

    videoTabOwned_ = std::make_unique<CreateVideoViewHost>();
    videoTab2 = videoTabOwned_.get();
    tabItems_.insert(videoTab2.data(),
                     {QStringLiteral("VIDEO"), QStringLiteral("film"), TabItem::SymbolScale::standard, twoPoints});

    auto* projects = new ProjectsViewHost();
    projects->delegate = this;
    projectsTab2 = projects;
    tabItems_.insert(projects, {QStringLiteral("PROJECTS"), QStringLiteral("square.grid.3x3.fill"),
                                TabItem::SymbolScale::small, {}});

    // The order sets the indexes: home is 0 and projects is 1. The first tab becomes current in
    // both the strip and the stack, so they agree before the connection below exists.
    addTab(home);
    addTab(projects);

    // tabBarClicked also reports a click on the tab already selected, so feedback comes then too;
    // a click beside the tabs gives -1 and is ignored.
    connect(tabBar_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index < 0)
            return;
        setSelectedIndex(index);
        feedbackGenerator.impactOccurred();
    });
    // The stack follows the strip alone, so a change by click and one by setSelectedIndex() take
    // the same path.
    connect(tabBar_, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);
    updateSizeClasses();
}

QList<QWidget*> QuennelViewController::viewControllers() const { return tabs_; }

int QuennelViewController::selectedIndex() const { return tabBar_ ? tabBar_->currentIndex() : -1; }

// Does nothing before the view is loaded or for an index without a tab; the current tab then
// stays.
void QuennelViewController::setSelectedIndex(int index)
{
    if (tabBar_ && index >= 0 && index < tabs_.size())
        tabBar_->setCurrentIndex(index);
}

// The size is remembered even when the screen is not presented; the presenter hears of it only
// while it is.
void QuennelViewController::setPreferredContentSize(const QSize& size)
{
    preferredContentSize_ = size;
    if (platform::ui::Presenter::isPresented(this))
        platform::ui::Presenter::setPreferredContentSize(this, size);
}

void QuennelViewController::showEvent(QShowEvent* event)
{
    loadViewIfNeeded();
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window returns,
    // and do not count as an appearance.
    if (!event->spontaneous())
        viewWillAppear();
}

void QuennelViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Being hidden is not enough: only a real dismissal may reset the menu state.
    if (!event->spontaneous() && platform::ui::Presenter::isBeingDismissed(this))
        viewDidDisappear();
}

void QuennelViewController::viewWillAppear()
{
    platform::debugLog(QStringLiteral("initialItem: %1").arg(int(initialItem)));
    // The screen may be gone when the delayed block runs; the QPointer is null then.
    QPointer<QuennelViewController> self(this);
    platform::Dispatch::mainAfter(0.2, [self] {
        if (self)
            self->restoreMaximizedSize();
    });
    updateSizeClasses();
}

// Back in editMode, the file commands, the Create menu and photo import are available again.
void QuennelViewController::viewDidDisappear() { KestruneManager::shared().setMenuState(MenuState::editMode); }

void QuennelViewController::updateSizeClasses()
{
    // Size-class overrides exist only on the tablet and phone systems of
    // version 18 and later; the desktop keeps the regular layout.
}

void QuennelViewController::restoreMaximizedSize()
{
    AppDelegate* app = AppDelegate::shared();
    MainViewController* editor = app ? app->mvc.data() : nullptr;
    if (editor && editor->isMaximized)
        setPreferredContentSize(kWholeWindowContentSize);
}

// Switches between the two sizes: from a size that does not count as expanded it goes to
// kWholeWindowContentSize, otherwise back to kPopupContentSize. The choice is stored on the
// editor, where restoreMaximizedSize() finds it at the next appearance, and in the user defaults.
// Without an editor nothing changes and the popup size is returned.
QSize QuennelViewController::fitPreferredContentSize()
{
    QSize result = kPopupContentSize;
    AppDelegate* app = AppDelegate::shared();
    MainViewController* editor = app ? app->mvc.data() : nullptr;
    if (editor) {
        const bool maximized = !isExpandedContentSize(preferredContentSize_);
        setPreferredContentSize(maximized ? kWholeWindowContentSize : kPopupContentSize);
        editor->isMaximized = maximized;
        platform::UserDefaults::shared().setBool(QStringLiteral("WINDOW_SIZE_KEY"), maximized);
        result = preferredContentSize_;
    }
    return result;
}

// Only the image goes on to the editor; the accompanying string is ignored.
void QuennelViewController::useImage(const QImage& image, const QString&)
{
    if (quennelViewDelegate)
        quennelViewDelegate->singleImageSelectedNew(image, QVariantMap(), false);
}

void QuennelViewController::openProject(const std::shared_ptr<PDLEntry>& entry)
{
    if (quennelViewDelegate && entry)
        quennelViewDelegate->openDocumentAtURL(entry->fileURL);
}

void QuennelViewController::createVideo(const QImage& image)
{
    QPointer<QuennelViewController> self(this);
    // The block holds its own QImage, so the caller's may go away before it runs.
    platform::Dispatch::main([self, image] {
        if (self)
            ToolLauncher::present(GenerativeTool::video, image, self, self,
                                  {.style = platform::ui::PresentationStyle::overFullScreen});
    });
}

void QuennelViewController::createImage(const QString& prompt) { showImageTab(prompt); }

void QuennelViewController::recreateImage(const QString& prompt) { showImageTab(prompt); }

// The prompt is stored before the block is queued, so the image screen finds it when it appears.
// Later prompts reuse the same tab, and if two arrive before the queue runs, the last one wins.
void QuennelViewController::showImageTab(const QString& prompt)
{
    KestruneUser& user = KestruneUser::shared();
    user.lastPrompt = prompt;
    user.updatePrompt = true;
    QPointer<QuennelViewController> self(this);
    platform::Dispatch::main([self] {
        if (!self)
            return;
        // createTab is null until the view is loaded.
        self->loadViewIfNeeded();
        KestruneController* screen = self->createTab.data();
        if (!screen)
            return;
        if (!self->tabs_.contains(screen))
            self->addTab(screen);
        // A screen already on show has no appearance to take the prompt in.
        const bool shown = screen->isVisible();
        // On first use the new tab follows home and projects, which gives index 2.
        self->setSelectedIndex(int(self->tabs_.indexOf(screen)));
        // The visibility was read before the tab change, since selecting the tab can itself make
        // the screen visible.
        if (shown)
            screen->takeHandedPrompt();
    });
}

void QuennelViewController::closeBrowser() { platform::ui::Presenter::dismiss(this, false); }

void QuennelViewController::importFile()
{
    // The request goes out before the dismissal, and the screen closes even without a delegate.
    if (photoDelegate)
        photoDelegate->importFile();
    platform::ui::Presenter::dismiss(this, false);
}

void QuennelViewController::showProjects()
{
    // Without this, setSelectedIndex() would ignore the call on a screen not yet shown.
    loadViewIfNeeded();
    setSelectedIndex(int(KestruneItems::projects));
}
