/*
 * Builds the whole explore page once in the constructor; afterwards the gallery is rebuilt, the
 * parts are resized and covers are laid over the page. A store change travels from imagesChanged
 * through one pending dispatch to rebuildGallery, which replaces the columns, and layoutContent
 * then fits title, banner and cells to the viewport. Taps either put a choice into shared AI state
 * and call an owner's callback, or select a row in the store and raise a flag. Each cover pairs a
 * bool with a weak pointer: the setter changes the flag, presents or dismisses, and emits, while a
 * watcher resets the flag when the cover goes some other way. Delayed blocks that touch the view
 * hold it through a QPointer, since it may be gone when they run.
 */
#include "browse/explore/ExploreView.h"

#include "ai/image/KestruneUser.h"
#include "ai/screens/VideoPresetButton.h"
#include "ai/screens/VideoQueueView.h"
#include "ai/video/ModelManager.h"
#include "browse/explore/ExploreImageView.h"
#include "browse/explore/ExploreViewParts.h"
#include "catalogue/KestruneData.h"
#include "catalogue/RemixStyleType.h"
#include "catalogue/VideoPresetType.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/resources/Resources.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "platform/ui/DeviceIdiom.h"
#include "settings/CloudManager.h"
#include "settings/NewSettingsView.h"
#include "widgets/controls/SidewaysScrollArea.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

// The platform's default padding (points).
constexpr int kPadding = 16;

// Runs `closed` once when the watched cover is dismissed (hidden by its
// dismissal) or destroyed.
class CoverWatcher : public QObject {
public:
    // The watcher is a child of the cover, so Qt deletes it along with the cover and nobody has to
    // keep a pointer to it.
    CoverWatcher(QWidget* cover, std::function<void()> closed) : QObject(cover), closed_(std::move(closed))
    {
        cover->installEventFilter(this);
    }
    // Covers the case where the cover is destroyed without a dismissal having hidden it first.
    // After an earlier dismissal fire() finds nothing left to run.
    ~CoverWatcher() override { fire(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A plain hide, for instance when a parent window is hidden, must not count as closing, so
        // the presenter is asked whether a dismissal is under way.
        if (event->type() == QEvent::Hide && platform::ui::Presenter::isBeingDismissed(static_cast<QWidget*>(watched)))
            fire();
        // Returning false lets the cover handle the event as usual; the watcher just listens.
        return false;
    }

private:
    void fire()
    {
        if (!closed_)
            return;
        // The callback is taken out of the member before it runs. If it causes another hide or
        // deletes the cover, the nested fire() sees an empty member and returns, which keeps the
        // promise of one call. The explicit null is needed because a moved-from std::function has
        // no specified state.
        auto closed = std::move(closed_);
        closed_ = nullptr;
        closed();
    }

    std::function<void()> closed_;
};

QToolButton* headerButton(const QString& symbol, const QColor& colour, int pixelSize, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(platform::ui::systemSymbol(symbol, colour));
    button->setIconSize(QSize(pixelSize, pixelSize));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The presented screen that holds `widget` (itself or an ancestor), or null.
QWidget* presentationHolding(QWidget* widget)
{
    // The search starts at the widget itself and climbs, so it works both when the screen is
    // presented directly and when it sits inside a host that is.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (platform::ui::Presenter::isPresented(w))
            return w;
    return nullptr;
}

} // namespace

int exploreGalleryColumnCount(ExploreViewMode mode, bool tablet)
{
    switch (mode) {
    case ExploreViewMode::grid3:
        return tablet ? 6 : 3;
    case ExploreViewMode::grid2:
    case ExploreViewMode::list:
        break;
    }
    return tablet ? 4 : 2;
}

// A null store in the state is replaced by a fresh one, so store_ can be used without a check
// everywhere below. The view owns the store for its whole life.
ExploreView::ExploreView(Callbacks callbacks, State state, QWidget* parent)
    : QWidget(parent), callbacks(std::move(callbacks)),
      store_(state.store ? std::move(state.store) : std::make_unique<ExploreDocumentStore>()),
      tablet_(platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad),
      isShowingProject_(state.isShowingProject), projectsViewMode_(state.projectsViewMode),
      showSettings_(state.showSettings), showVideoQueueView_(state.showVideoQueueView)
{
    setObjectName(QStringLiteral("ExploreView"));
    titlePicture_ = platform::Resources::shared().image(QStringLiteral("title_big.png"));

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(buildHeader());

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("exploreScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: black; }"));
    scroll_->viewport()->setStyleSheet(QStringLiteral("background: black;"));
    scroll_->setWidget(buildContent());
    stack->addWidget(scroll_, 1);

    // Later changes arrive through the signal, but rows the store already holds have announced
    // themselves before this connection, so the gallery is also built once directly.
    connect(store_.get(), &ExploreDocumentStore::imagesChanged, this, &ExploreView::scheduleGalleryUpdate);
    rebuildGallery();
}

ExploreView::~ExploreView() = default;

QWidget* ExploreView::buildHeader()
{
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("exploreHeader"));
    auto* row = new QHBoxLayout(header_);
    const int vertical = tablet_ ? 40 : 8;
    row->setContentsMargins(kPadding, vertical, kPadding, vertical);
    row->setSpacing(0);
    settingsButton_ = headerButton(QStringLiteral("gearshape"), QColor(255, 255, 255, 128), 28, header_);
    settingsButton_->setObjectName(QStringLiteral("exploreSettingsButton"));
    row->addSpacing(5);
    row->addWidget(settingsButton_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    closeButton_ = headerButton(QStringLiteral("xmark"), QColor(255, 255, 255, 153), 22, header_);
    closeButton_->setObjectName(QStringLiteral("exploreCloseButton"));
    closeButton_->setAccessibleName(QStringLiteral("Close"));
    closeButton_->setToolTip(QStringLiteral("Close"));
    row->addWidget(closeButton_, 0, Qt::AlignVCenter);
    connect(settingsButton_, &QToolButton::clicked, this, [this] { setShowSettings(true); });
    connect(closeButton_, &QToolButton::clicked, this, &ExploreView::onCloseButton);
    return header_;
}

// Needs content_ to exist, since the label is made as its child. Labels are recorded in the order
// they are created, which is the order sectionTitles() reports, from top to bottom.
QLabel* ExploreView::sectionTitle(const QString& text)
{
    auto* label = new QLabel(platform::ui::localizedString(text), content_);
    label->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 12));
    label->setStyleSheet(QStringLiteral("color: rgba(128,128,128,178); background: transparent;"));
    label->setAlignment(Qt::AlignCenter);
    sectionTitles_.append(label);
    return label;
}

// Wraps an already filled row in a sideways scrolling strip of fixed height. Callers add their
// buttons first, because the row's size is taken here from its layout and the area does not resize
// it afterwards.
QScrollArea* ExploreView::strip(QWidget* row, int height)
{
    auto* area = new SidewaysScrollArea(content_);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QStringLiteral("background: transparent;"));
    area->viewport()->setAutoFillBackground(false);
    row->setAutoFillBackground(false);
    area->setWidget(row);
    // The row must keep its natural width: a resizable widget would be fitted to the viewport
    // where it can be, and the centring below would have no effect on a short row.
    area->setWidgetResizable(false);
    area->setAlignment(Qt::AlignCenter);
    area->setFixedHeight(height);
    row->adjustSize();
    return area;
}

QWidget* ExploreView::buildContent()
{
    // Made without a parent because QScrollArea::setWidget in the constructor takes ownership of
    // it.
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("exploreContent"));
    content_->setAutoFillBackground(true);
    QPalette black = content_->palette();
    black.setColor(QPalette::Window, Qt::black);
    content_->setPalette(black);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    title_ = new QLabel(content_);
    title_->setObjectName(QStringLiteral("exploreTitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setContentsMargins(50, 0, 50, 0);
    column->addWidget(title_);

    banner_ = new ExploreBanner(tablet_, content_);
    connect(banner_, &ExploreBanner::tapped, this, &ExploreView::tapBanner);
    column->addWidget(banner_);

    // The feature buttons, with 20 points around the row.
    auto* features = new QWidget;
    auto* featureRow = new QHBoxLayout(features);
    featureRow->setContentsMargins(0, 0, 0, 0);
    struct Feature {
        const char* text;
        const char* symbol;
        bool glow;
        // A pointer to a member of Callbacks, not a copy of the function, so one loop can wire
        // every button and still find the right callback at click time.
        Action Callbacks::*callback;
    };
    const Feature table[] = {
        {"IMAGE", "photo", false, &Callbacks::onRecreate},
        {"VIDEO FX", "film", true, &Callbacks::onCreateVideo},
        {"REMIX", "arrow.2.squarepath", false, &Callbacks::onRemix},
        {"SOUND FX", "speaker.plus.fill", false, &Callbacks::onAudio},
        {"DESCRIBE", "magnifyingglass", false, &Callbacks::onAnalyze},
        {"UPSCALE", "triangle.circle", false, &Callbacks::onUpscale},
        {"EXPAND", "arrow.up.left.and.down.right.and.arrow.up.right.and.down.left", false, &Callbacks::onExpand},
        {"EDIT", "photo.badge.plus", false, &Callbacks::onEdit},
    };
    for (const Feature& feature : table) {
        // Copied out of the table because the table is local to this method, while the handler
        // lives as long as its button.
        const Action Callbacks::*member = feature.callback;
        auto handler = [this, member] {
            // The callback is looked up on each click. An owner that replaces an entry of the
            // public callbacks member later is therefore honoured, and an unset entry makes the
            // button do nothing.
            if (const Action& action = callbacks.*member)
                action();
        };
        ExploreButton* button =
            feature.glow ? new ExploreButtonGlow(QString::fromLatin1(feature.text), QString::fromLatin1(feature.symbol),
                                                 handler, tablet_, features)
                         : new ExploreButton(QString::fromLatin1(feature.text), QString::fromLatin1(feature.symbol),
                                             handler, tablet_, features);
        featureButtons_.append(button);
        featureRow->addWidget(button, 0, Qt::AlignVCenter);
    }
    auto* featureFrame = new QWidget(content_);
    auto* featureFrameLayout = new QVBoxLayout(featureFrame);
    featureFrameLayout->setContentsMargins(20, 20, 20, 20);
    // The strip takes its height from the first button, so the buttons have to be created before
    // this line. The table is never empty, which makes first() valid.
    featureFrameLayout->addWidget(strip(features, featureButtons_.first()->sizeHint().height()));
    column->addWidget(featureFrame);

    column->addWidget(sectionTitle(QStringLiteral("VIDEO FX")));
    auto* presets = new QWidget;
    auto* presetRow = new QHBoxLayout(presets);
    presetRow->setContentsMargins(0, 0, 0, 0);
    presetRow->setSpacing(12);
    buildPresetStrip(presetRow);
    QScrollArea* presetStrip = strip(presets, 100);
    presetStrip->setObjectName(QStringLiteral("explorePresetStrip"));
    column->addWidget(presetStrip);
    column->addSpacing(20);

    column->addWidget(sectionTitle(QStringLiteral("REMIX STYLES")));
    auto* styles = new QWidget;
    auto* styleRow = new QHBoxLayout(styles);
    styleRow->setContentsMargins(0, 0, 0, 0);
    styleRow->setSpacing(12);
    buildStyleStrip(styleRow);
    QScrollArea* styleStrip = strip(styles, 130);
    styleStrip->setObjectName(QStringLiteral("exploreStyleStrip"));
    column->addWidget(styleStrip);
    column->addSpacing(20);

    column->addWidget(sectionTitle(QStringLiteral("INSPIRATION")));
    gallery_ = new QWidget(content_);
    gallery_->setObjectName(QStringLiteral("exploreGallery"));
    galleryLayout_ = new QHBoxLayout(gallery_);
    galleryLayout_->setContentsMargins(0, 0, 0, 0);
    galleryLayout_->setSpacing(0);
    column->addWidget(gallery_);
    column->addStretch(1);
    return content_;
}

void ExploreView::buildPresetStrip(QHBoxLayout* row)
{
    // The video-effect presets after the first two, none selected.
    const QList<VideoPresetType>& presets = KestruneData::shared().videoPresetTypes;
    // With 10 presets the loop covers indexes 2 to 9 and makes 8 buttons; with 2 or fewer it makes
    // none and the strip stays empty.
    for (qsizetype k = skippedPresets; k < presets.size(); ++k) {
        const VideoPresetType preset = presets.at(k);
        // The preset is captured by value, so the tap does not depend on the shared list keeping
        // its contents or its storage. The button gets its parent when it is added to the row.
        auto* button = new VideoPresetButton(preset.name, preset.iconPath, false, [this, preset] { tapPreset(preset); });
        presetButtons_.append(button);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
}

void ExploreView::buildStyleStrip(QHBoxLayout* row)
{
    const QList<RemixStyleType>& styles = KestruneData::shared().remixStyleTypes;
    // Works like the preset strip but leaves out one entry: 6 styles give buttons for indexes 1 to
    // 5.
    for (qsizetype k = skippedStyles; k < styles.size(); ++k) {
        const RemixStyleType style = styles.at(k);
        auto* button = new RemixButton(style.name, style.iconPath, [this, style] { tapStyle(style); });
        styleButtons_.append(button);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
}

QStringList ExploreView::sectionTitles() const
{
    QStringList titles;
    for (const QLabel* label : sectionTitles_)
        titles << label->text();
    return titles;
}

QList<ExploreGalleryCell*> ExploreView::galleryColumn(int k) const
{
    // A column number outside the current gallery gives an empty list. The cells returned belong
    // to the gallery and are deleted at its next rebuild, so callers should not keep them.
    return k >= 0 && k < galleryCells_.size() ? galleryCells_.at(k) : QList<ExploreGalleryCell*>();
}

NewSettingsView* ExploreView::settingsCover() const { return settingsCover_; }

void ExploreView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void ExploreView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The cloud fetch is asked for once per view, while the delayed reload below is scheduled at
    // every showing.
    if (!firstShowingDone_) {
        firstShowingDone_ = true;
        CloudManager::shared().fetchGallery();
    }
    QPointer<ExploreView> self(this);
    platform::Dispatch::mainAfter(appearDelay, [self] {
        if (self)
            self->appeared();
    });
    // Sizes are brought up to date now rather than after the delay, so the page does not appear
    // with stale heights.
    layoutContent();
}

void ExploreView::appeared()
{
    store_->reloadImages();
    // One registration for the life of the screen, however often it is shown.
    if (registeredForGallery_)
        return;
    // Set before observing and never cleared. Without it each showing would add another observer,
    // and one notification would refresh the documents several times.
    registeredForGallery_ = true;
    ExploreDocumentStore* store = store_.get();
    platform::NotificationCenter::shared().observe(QStringLiteral("IMAGE_GALLERY_UPDATED"), store,
                                                   [store](const QString&, const QVariantMap&) {
                                                       store->refreshDocuments();
                                                   });
}

void ExploreView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

void ExploreView::scheduleGalleryUpdate()
{
    // A rebuild publishes every append; the gallery is laid out once they settle.
    if (galleryUpdatePending_)
        return;
    galleryUpdatePending_ = true;
    QPointer<ExploreView> self(this);
    platform::Dispatch::main([self] {
        if (!self)
            return;
        // Cleared before the rebuild, so a change announced while rebuilding schedules a new pass
        // and is not lost.
        self->galleryUpdatePending_ = false;
        self->rebuildGallery();
    });
}

// Replaces all columns and cells from the store's current rows. It deletes widgets at once, so it
// should not be called from inside a cell's own signal; scheduleGalleryUpdate defers it to a later
// dispatch.
void ExploreView::rebuildGallery()
{
    // Deleting a column also deletes its layout and cells, and Qt takes it out of galleryLayout_.
    // Both lists are cleared straight after because their pointers are then dangling.
    for (QWidget* column : std::as_const(galleryColumns_))
        delete column;
    galleryColumns_.clear();
    galleryCells_.clear();
    const int n = galleryColumnCount();
    // These margins are subtracted again in layoutContent to get the cell width, so the two places
    // must change together.
    const int margin = tablet_ ? 5 : 4;
    const int spacing = tablet_ ? 10 : 8;
    for (int k = 0; k < n; ++k) {
        auto* column = new QWidget(gallery_);
        column->setAutoFillBackground(true);
        QPalette black = column->palette();
        black.setColor(QPalette::Window, Qt::black);
        column->setPalette(black);
        auto* cells = new QVBoxLayout(column);
        cells->setContentsMargins(margin, margin, margin, margin);
        cells->setSpacing(spacing);
        QList<ExploreGalleryCell*> list;
        // The store decides which rows belong to column k of n; the view just stacks them in the
        // order given.
        for (const ExploreGalleryRow& row : store_->imagesInColumn(k, n)) {
            auto* cell = new ExploreGalleryCell(row, tablet_, column);
            connect(cell, &ExploreGalleryCell::tapped, this, &ExploreView::tapGalleryCell);
            cells->addWidget(cell);
            list.append(cell);
        }
        cells->addStretch(1);
        // Equal stretch shares the width evenly, and top alignment lets each column end at its own
        // height, which gives the waterfall look.
        galleryLayout_->addWidget(column, 1, Qt::AlignTop);
        galleryColumns_.append(column);
        galleryCells_.append(list);
    }
    // New cells have no height for the current width yet, so the layout pass has to follow every
    // rebuild.
    layoutContent();
}

// Derives all width-dependent sizes from the viewport. It can be run as often as needed, and it
// must be run after the width or the set of cells changes.
void ExploreView::layoutContent()
{
    if (!scroll_)
        return;
    // The width is kept at 1 or more, so the height calculations never see zero.
    const int width = std::max(1, scroll_->viewport()->width());
    if (!titlePicture_.isNull()) {
        // Leaves 50 points on each side, matching the title label's margins, and stops at 300. A
        // viewport 375 wide gives 275 and one 834 wide gives 300; at 100 or less the previous
        // pixmap stays. Scaling starts from the full picture each time, so repeated resizes do not
        // blur it.
        const int titleWidth = std::min(300, width - 100);
        if (titleWidth > 0)
            title_->setPixmap(QPixmap::fromImage(
                titlePicture_.scaledToWidth(titleWidth, Qt::SmoothTransformation)));
    }
    banner_->setFixedHeight(banner_->heightForWidth(width));
    const int n = std::max(1, galleryColumnCount());
    const int margin = tablet_ ? 5 : 4;
    // The cell width is the column's share less its two side margins. Off the tablet with two
    // columns, 390 gives 390 / 2 - 8 = 187; on the tablet with four, 834 gives 208 - 10 = 198. The
    // floor of 10 keeps very narrow windows from producing zero or negative widths.
    const int cellWidth = std::max(10, width / n - 2 * margin);
    for (const QList<ExploreGalleryCell*>& column : std::as_const(galleryCells_))
        for (ExploreGalleryCell* cell : column)
            cell->setFixedHeight(cell->heightForWidth(cellWidth));
}

void ExploreView::tapBanner()
{
    // The flag is set before the callback, so whatever the owner opens in response can already
    // read it.
    ModelManager::shared().setShowVideoPresets(true);
    if (callbacks.onCreateVideo)
        callbacks.onCreateVideo();
}

void ExploreView::tapPreset(const VideoPresetType& preset)
{
    // The order is the reverse of tapBanner: the owner is called first and the preset is set half
    // a second later, which gives the video screen time to come up.
    if (callbacks.onCreateVideo)
        callbacks.onCreateVideo();
    // The number is all the block needs. It captures neither the view nor the preset, so the
    // choice still reaches the model if this screen has gone by then.
    const int presetID = int(preset.presetID);
    platform::Dispatch::mainAfter(presetDelay, [presetID] { ModelManager::shared().setPresetID(presetID); });
}

void ExploreView::tapStyle(const RemixStyleType& style)
{
    // Must be stored before the callback: ExploreViewHost::onRemix reads tempRemixID while the
    // callback is running.
    KestruneUser::shared().tempRemixID = int(style.styleID);
    if (callbacks.onRemix)
        callbacks.onRemix();
}

void ExploreView::tapGalleryCell(const ExploreGalleryRow& row)
{
    QPointer<ExploreView> self(this);
    // The row is captured by value because a gallery rebuild during the delay may delete the cell
    // that sent it.
    platform::Dispatch::mainAfter(galleryTapDelay, [self, row] {
        if (!self)
            return;
        // Selection comes first, since presentPager takes its starting picture from the store's
        // selected image.
        self->store_->setSelectedImage(row);
        self->setIsShowingProject(true);
    });
}

void ExploreView::onCloseButton()
{
    // The presentation may be this view or an ancestor such as the host. If neither is presented,
    // nothing is dismissed, but onClose is still called.
    if (QWidget* holder = presentationHolding(this))
        platform::ui::Presenter::dismiss(holder, true);
    if (callbacks.onClose)
        callbacks.onClose();
}

void ExploreView::presentCover(QWidget* cover, std::function<void()> closed)
{
    // Attached before presenting, so no dismissal can slip past it. The cover owns the watcher,
    // which is why the pointer is not kept.
    new CoverWatcher(cover, std::move(closed));
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::fullScreen;
    platform::ui::Presenter::present(cover, this, options);
}

void ExploreView::setShowSettings(bool show)
{
    if (show == showSettings_)
        return;
    showSettings_ = show;
    if (show) {
        auto* cover = new NewSettingsView();
        settingsCover_ = cover;
        QPointer<ExploreView> self(this);
        presentCover(cover, [self] {
            // The flag tells who closed the cover. After setShowSettings(false) it is already
            // false and that call emits the signal itself; when the cover closes on its own it is
            // still true, so it is reset and announced here. Either way listeners hear of the
            // closing once.
            if (self && self->showSettings_) {
                self->showSettings_ = false;
                emit self->showSettingsChanged(false);
            }
        });
    } else if (settingsCover_) {
        platform::ui::Presenter::dismiss(settingsCover_, true);
    }
    emit showSettingsChanged(showSettings_);
}

void ExploreView::setIsShowingProject(bool show)
{
    if (show == isShowingProject_)
        return;
    isShowingProject_ = show;
    if (show)
        presentPager();
    else if (pagerCover_)
        platform::ui::Presenter::dismiss(pagerCover_, true);
    // Sends the stored flag and not the argument, because presentPager puts it back to false when
    // there is no picture to show. Listeners then receive false for a request of true.
    emit isShowingProjectChanged(isShowingProject_);
}

void ExploreView::presentPager()
{
    const ExploreGalleryRow row = store_->selectedImage();
    if (!row) {
        // Nothing to open the pager at (an empty gallery).
        isShowingProject_ = false;
        return;
    }
    QPointer<ExploreView> self(this);
    auto* pager = new ExploreImageView(
        [self] {
            if (!self)
                return;
            // The pager goes first: a prompt screen opened while it is up
            // would lie over it and go with it.
            auto recreate = [self] {
                if (self && self->callbacks.onRecreate)
                    self->callbacks.onRecreate();
            };
            // The pager has already gone, so there is no dismissal to wait for and the owner is
            // called at once.
            if (!self->pagerCover_) {
                recreate();
                return;
            }
            // Lowered before the dismissal so that the closed callback given to presentCover finds
            // it false and stays quiet; the change is announced below instead. The recreate step
            // is passed to dismiss as its completion.
            self->isShowingProject_ = false;
            platform::ui::Presenter::dismiss(self->pagerCover_, true, recreate);
            emit self->isShowingProjectChanged(false);
        },
        row->i(), row, store_->images());
    // The pager's own close request goes through the setter, so flag, dismissal and signal stay in
    // step.
    pager->dismiss = [self] {
        if (self)
            self->setIsShowingProject(false);
    };
    pagerCover_ = pager;
    // Handles a pager that disappears without the setter or the recreate path, both of which lower
    // the flag beforehand.
    presentCover(pager, [self] {
        if (self && self->isShowingProject_) {
            self->isShowingProject_ = false;
            emit self->isShowingProjectChanged(false);
        }
    });
}

// Follows the same pattern as setShowSettings: a repeated value does nothing, and the flag check
// in the closed callback prevents a second signal.
void ExploreView::setShowVideoQueueView(bool show)
{
    if (show == showVideoQueueView_)
        return;
    showVideoQueueView_ = show;
    if (show) {
        auto* cover = new VideoQueueView();
        videoQueueCover_ = cover;
        QPointer<ExploreView> self(this);
        presentCover(cover, [self] {
            if (self && self->showVideoQueueView_) {
                self->showVideoQueueView_ = false;
                emit self->showVideoQueueViewChanged(false);
            }
        });
    } else if (videoQueueCover_) {
        platform::ui::Presenter::dismiss(videoQueueCover_, true);
    }
    emit showVideoQueueViewChanged(showVideoQueueView_);
}
