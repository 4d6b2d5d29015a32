// See ImageGalleryView.h.
#include "browse/home/ImageGalleryView.h"

#include "ai/image/ProfileCell.h"
#include "ai/launcher/ToolLauncher.h"
#include "browse/explore/ImageViewHost.h"
#include "browse/home/WindowSizeToggle.h"
#include "common/Coordinator.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "settings/CloudManager.h"
#include "settings/SettingsViewController.h"
#include "widgets/controls/CollectionViewFlowLayout.h"
#include "widgets/controls/RefreshControl.h"
#include "widgets/controls/SidewaysScrollArea.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"
#include "widgets/feedback/helpers/DispatchTween.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

using platform::Dispatch;
using platform::ui::Presenter;

namespace {

// The name that appeared() observes. Its arrival leads to refreshDocuments, which also ends a pull
// to refresh.
const QString galleryUpdated = QStringLiteral("IMAGE_GALLERY_UPDATED");
const QString avenir = QStringLiteral("Avenir-Light");

bool isPhone() { return platform::ui::currentIdiom() == platform::ui::DeviceIdiom::phone; }

int navBarHeight() { return isPhone() ? 60 : 70; }
constexpr int remixHeaderHeight = 60;
constexpr int featureStripHeight = 100;
constexpr int featureButtonWidth = 96;
constexpr int featureButtonHeight = 84;
constexpr int createButtonBottomMargin = 30;

// A feature of the strip: its symbol above its name on a dark rounded card.
class FeatureButton : public QPushButton {
public:
    // The title is passed to QPushButton although paintEvent draws everything itself, because
    // text() is where the painting reads it back.
    FeatureButton(const QString& title, const QString& symbol, QWidget* parent)
        : QPushButton(title, parent), symbol_(symbol)
    {
        setFixedSize(featureButtonWidth, featureButtonHeight);
        setCursor(Qt::PointingHandCursor);
        setFont(platform::ui::fontNamed(avenir, 12));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        // The half-point inset keeps the smoothed edge of the card inside the widget, where it
        // would otherwise be cut off.
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        painter.fillPath(card, isDown() ? QColor::fromRgbF(1, 1, 1, 0.2) : QColor::fromRgbF(1, 1, 1, 0.11));
        const int side = 30;
        // The symbol is requested at 60 and drawn at 30, which keeps it sharp on dense displays.
        // On the 96 wide card it starts at (96 - 30) / 2 = 33 and ends at 44, above the text that
        // begins at 50.
        painter.drawImage(QRect((width() - side) / 2, 14, side, side),
                          platform::ui::systemSymbolImage(symbol_, side * 2, Qt::white));
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.85));
        painter.setFont(font());
        painter.drawText(QRect(0, 50, width(), 24), Qt::AlignHCenter | Qt::AlignTop, text());
    }

private:
    QString symbol_;
};

// A picture shown in a view, stretched to its bounds until told to keep the
// picture's aspect.
class BannerImageView : public QWidget {
public:
    BannerImageView(const QImage& image, QWidget* parent) : QWidget(parent), image_(image)
    {
        // The picture covers the button it sits on, so it must let the mouse through or the button
        // would get no clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    bool aspectFit = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QRectF target(rect());
        if (aspectFit) {
            // The picture is scaled to the largest size that fits and then centred. An 800 x 120
            // banner in a 358 x 60 button becomes 358 x 53.7, with about 3 points free above and
            // below.
            const QSizeF fitted = QSizeF(image_.size()).scaled(target.size(), Qt::KeepAspectRatio);
            target = QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        }
        painter.drawImage(target, image_);
    }

private:
    QImage image_;
};

// The remix banner: "REMIX" with its symbol on a violet-to-teal band.
QImage remixBanner()
{
    // Twice the 400 x 60 frame that viewDidLayoutSubviews uses off the phone, with the same
    // proportions, so it fills that frame without gaps. The corner radius of 60 is half the height
    // and makes the ends semicircles.
    const QSize size(800, 120);
    QImage banner(size, QImage::Format_ARGB32_Premultiplied);
    // The image starts out with undefined pixels, so the corners outside the rounded band have to
    // be cleared first.
    banner.fill(Qt::transparent);
    QPainter painter(&banner);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, size.width(), 0);
    band.setColorAt(0, QColor(0x76, 0x0f, 0xf3));
    band.setColorAt(1, QColor(0x00, 0xb8, 0x8b));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 60, 60);
    painter.fillPath(shape, band);
    const int side = 64;
    painter.drawImage(QRect(60, (size.height() - side) / 2, side, side),
                      platform::ui::systemSymbolImage(QStringLiteral("arrow.2.squarepath"), side, Qt::white));
    painter.setPen(Qt::white);
    painter.setFont(platform::ui::fontNamed(avenir, 44));
    painter.drawText(QRect(0, 0, size.width(), size.height()), Qt::AlignCenter, QStringLiteral("REMIX YOUR PHOTO"));
    return banner;
}

// The floating create button: its blur background lies over whatever the
// button paints itself, so the face (symbol and title) is a child above it.
class FloatingButton : public QPushButton {
public:
    FloatingButton(const QString& title, QWidget* parent) : QPushButton(title, parent), face_(new Face(this)) {}

    // To be called after a blur background has been added, since a newer sibling would otherwise
    // cover the face.
    void raiseFace() { face_->raise(); }

protected:
    // Left empty so that the button draws no frame, icon or title of its own; the face reads those
    // properties and paints them.
    void paintEvent(QPaintEvent*) override {}
    void resizeEvent(QResizeEvent* event) override
    {
        QPushButton::resizeEvent(event);
        face_->setGeometry(rect());
    }

private:
    class Face : public QWidget {
    public:
        explicit Face(FloatingButton* button) : QWidget(button), button_(button)
        {
            // Clicks must pass through the face to the button underneath.
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setOpacity(button_->isDown() ? 0.6 : 1.0);
            const QSize iconSize = button_->iconSize();
            const QString title = button_->text();
            const QFontMetrics metrics(button_->font());
            const int textWidth = title.isEmpty() ? 0 : metrics.horizontalAdvance(title);
            // Icon and title are centred as one group. With a width of 220, an icon of 26 and a
            // title of 120, the group starts at (220 - 26 - 120) / 2 = 37. An empty title counts
            // as 0, which centres the icon alone in the minimized button.
            const int left = (width() - iconSize.width() - textWidth) / 2;
            const QPixmap icon = button_->icon().pixmap(iconSize);
            painter.drawPixmap(QRect(QPoint(left, (height() - iconSize.height()) / 2), iconSize), icon);
            if (title.isEmpty())
                return;
            painter.setPen(Qt::white);
            painter.setFont(button_->font());
            painter.drawText(QRect(left + iconSize.width(), 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                             title);
        }

    private:
        FloatingButton* button_;
    };

    Face* face_;
};

QPushButton* barButton(const QString& symbol, int iconSize, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setIcon(platform::ui::systemSymbol(symbol, QColor(255, 255, 255, 160)));
    button->setIconSize(QSize(iconSize, iconSize));
    // The button is larger than its icon, so the area that takes clicks extends past the symbol.
    button->setFixedSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    return button;
}

} // namespace

ImageGalleryView::ImageGalleryView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ImageGalleryView"));
    // Made with the screen: the gallery starts on a flow layout, which the
    // waterfall replaces when the view loads.
    collectionView = new CollectionView(std::make_unique<CollectionViewFlowLayout>(), this);
    collectionView->setObjectName(QStringLiteral("galleryCollectionView"));
    collectionView->setGeometry(0, 0, 0, 0);
    collectionView->setFrameShape(QFrame::NoFrame);
    QPalette black = collectionView->palette();
    black.setColor(QPalette::Base, Qt::black);
    black.setColor(QPalette::Window, Qt::black);
    collectionView->setPalette(black);
    // The waterfall spans the whole width, as under overlay scroll
    // indicators; the wheel and the trackpad scroll it.
    collectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    collectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    collectionView->verticalScrollBar()->setSingleStep(20);
    // Has no parent yet; it is attached to the collection view when the view loads. The destructor
    // deletes it if it still has no parent then.
    refreshControl = new RefreshControl();
    createTween_ = new feedback_anim::DispatchTween(this);
}

ImageGalleryView::~ImageGalleryView()
{
    // The collection view is a child and is destroyed by the QWidget base, after this class's own
    // part has gone. Observers, data source and delegates are therefore cut here, so nothing calls
    // back into a half-destroyed gallery.
    platform::NotificationCenter::shared().removeAll(this);
    collectionView->setDataSource(nullptr);
    collectionView->setDelegate(nullptr);
    if (auto* layout = pinterestLayout())
        layout->delegate = nullptr;
    if (!refreshControl->parent())
        delete refreshControl;
}

PinterestLayout* ImageGalleryView::pinterestLayout() const
{
    // Gives null while the initial flow layout is still in place, so callers have to check the
    // result.
    return dynamic_cast<PinterestLayout*>(collectionView->collectionViewLayout());
}

QList<QPushButton*> ImageGalleryView::featureButtons() const
{
    // In the order of the strip. The buttons exist only after buildViews has run.
    return {createButton, videoButton,    analyzeButton, remixButton,  expandButton,
            portraitButton, editButton, audioButton,   upscaleButton};
}

bool ImageGalleryView::isCreateButtonAnimating() const { return createTween_->isRunning(); }

void ImageGalleryView::buildViews()
{
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    imagesView = new QWidget(this);
    imagesView->setObjectName(QStringLiteral("imagesView"));

    featuresScrollView = new SidewaysScrollArea(this);
    featuresScrollView->setObjectName(QStringLiteral("featuresScrollView"));
    featuresScrollView->setFrameShape(QFrame::NoFrame);
    // The strip keeps its own width instead of being squeezed into the viewport, which is what
    // makes it scroll when the window is narrow.
    featuresScrollView->setWidgetResizable(false);
    featuresScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    featuresScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    featuresView = new QWidget();
    featuresView->setObjectName(QStringLiteral("featuresView"));
    auto* row = new QHBoxLayout(featuresView);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    // A stretch at each end shares the spare width, so the fixed-size buttons stay together in the
    // middle of a wide strip.
    row->addStretch(1);
    // One row per button: its title, its symbol, the member that will point to it and the method a
    // click runs. The members are written through this table, so a new feature needs a row here as
    // well as its member and method.
    struct Feature {
        const char* title;
        const char* symbol;
        QPushButton* ImageGalleryView::*outlet;
        void (ImageGalleryView::*action)();
    };
    const Feature features[] = {
        {"CREATE", "sparkles", &ImageGalleryView::createButton, &ImageGalleryView::onCreate},
        {"VIDEO", "film", &ImageGalleryView::videoButton, &ImageGalleryView::onVideo},
        {"ANALYZE", "magnifyingglass", &ImageGalleryView::analyzeButton, &ImageGalleryView::onAnalyze},
        {"REMIX", "arrow.2.squarepath", &ImageGalleryView::remixButton, &ImageGalleryView::onRemix},
        {"EXPAND", "arrow.up.left.and.down.right.and.arrow.up.right.and.down.left", &ImageGalleryView::expandButton,
         &ImageGalleryView::onExpand},
        {"PORTRAIT", "rectangle.portrait", &ImageGalleryView::portraitButton, &ImageGalleryView::onPortrait},
        {"EDIT", "photo.badge.plus", &ImageGalleryView::editButton, &ImageGalleryView::onEdit},
        {"AUDIO", "speaker.plus", &ImageGalleryView::audioButton, &ImageGalleryView::onAudio},
        {"UPSCALE", "triangle.circle", &ImageGalleryView::upscaleButton, &ImageGalleryView::onUpscale},
    };
    for (const Feature& feature : features) {
        auto* button = new FeatureButton(QString::fromLatin1(feature.title), QString::fromLatin1(feature.symbol),
                                         featuresView);
        // The lowered title gives the object name, so "CREATE" becomes "createButton".
        button->setObjectName(QString::fromLatin1(feature.title).toLower() + QStringLiteral("Button"));
        this->*feature.outlet = button;
        // Copied out of the table because the table ends with this function, while the click comes
        // later.
        const auto action = feature.action;
        connect(button, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        row->addWidget(button);
    }
    row->addStretch(1);
    featuresView->adjustSize();
    // The height of 100 is the button's 84 plus the row's margins of 8 above and below.
    featuresView->resize(featuresView->width(), featureStripHeight);
    featuresScrollView->setWidget(featuresView);
    // The strip shows the screen's black through it.
    featuresView->setAutoFillBackground(false);
    featuresScrollView->viewport()->setAutoFillBackground(false);

    remixHeaderButton = new QPushButton(this);
    remixHeaderButton->setObjectName(QStringLiteral("remixHeaderButton"));
    remixHeaderButton->setFlat(true);
    remixHeaderButton->setCursor(Qt::PointingHandCursor);
    remixHeaderButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto* banner = new BannerImageView(remixBanner(), remixHeaderButton);
    banner->setObjectName(QStringLiteral("remixHeaderImage"));
    connect(remixHeaderButton, &QPushButton::clicked, this, &ImageGalleryView::onRemix);

    navBar = new QWidget(this);
    navBar->setObjectName(QStringLiteral("navBar"));
    settingsButton = barButton(QStringLiteral("gearshape"), 26, navBar);
    settingsButton->setObjectName(QStringLiteral("settingsButton"));
    connect(settingsButton, &QPushButton::clicked, this, &ImageGalleryView::onSettings);
    expandWindowButton = barButton(QStringLiteral("rectangle"), 24, navBar);
    expandWindowButton->setObjectName(QStringLiteral("expandWindowButton"));
    expandWindowButton->setToolTip(QStringLiteral("Window size"));
    expandWindowButton->hide();
    connect(expandWindowButton, &QPushButton::clicked, this, &ImageGalleryView::onExpandWindow);
    closeButton = barButton(QStringLiteral("xmark"), 22, navBar);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setAccessibleName(QStringLiteral("Close"));
    closeButton->setToolTip(closeButton->accessibleName());
    connect(closeButton, &QPushButton::clicked, this, &ImageGalleryView::onClose);
    titleLabel = new QLabel(QStringLiteral("AI GALLERY"), navBar);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setFont(platform::ui::fontNamed(avenir, 20));
    titleLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    // Kept in a plain QPushButton pointer, but loadViewIfNeeded casts it back to FloatingButton,
    // so it has to be created as one.
    bigCreateButton = new FloatingButton(createButtonTitle, this);
    bigCreateButton->setObjectName(QStringLiteral("bigCreateButton"));
    bigCreateButton->setCursor(Qt::PointingHandCursor);
    bigCreateButton->setIcon(platform::ui::systemSymbol(QStringLiteral("sparkles")));
    bigCreateButton->setIconSize(QSize(26, 26));
    bigCreateButton->setFont(platform::ui::fontNamed(avenir, 20));
    connect(bigCreateButton, &QPushButton::clicked, this, &ImageGalleryView::onBigCreateButton);
}

void ImageGalleryView::loadViewIfNeeded()
{
    if (viewLoaded_)
        return;
    // Set before the building starts, so a nested call returns at once instead of making a second
    // set of views.
    viewLoaded_ = true;
    buildViews();

    // The collection view was made with the screen and now moves into imagesView. Changing the
    // parent hides a widget in Qt, which is one reason why it is shown again at the end.
    collectionView->setParent(imagesView);
    collectionView->setDataSource(this);
    collectionView->setDelegate(this);
    // Has to come before the first reload: cellForItemAtIndexPath asks for cells by this
    // identifier and casts them to ProfileCell, the type made here.
    collectionView->registerCell(cellIdentifier, [] { return new ProfileCell; });

    ViewHelpers::addBlurBackground(navBar, ViewHelpers::BlurStyle::dark);
    ButtonHelpers::addBlurBackground(bigCreateButton, ViewHelpers::BlurStyle::systemMaterialDark,
                                     createButtonRadius);
    // The blur was added after the face and lies over it, so the face is brought back to the
    // front.
    static_cast<FloatingButton*>(bigCreateButton)->raiseFace();
    expandWindowButton->show();

    auto layout = std::make_unique<PinterestLayout>();
    // The layout gets its delegate and view before it is handed over, because it asks
    // heightForPhoto for the size of each picture and the unique_ptr is empty after the move.
    layout->delegate = this;
    layout->collectionView = collectionView;
    collectionView->setCollectionViewLayout(std::move(layout));

    refreshControl->setScrollArea(collectionView);
    connect(refreshControl, &RefreshControl::valueChanged, this, &ImageGalleryView::onPullToRefresh);
    connect(collectionView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ImageGalleryView::scrollViewDidScroll);

    layoutInterface();
    // The button starts in its wide form; layoutInterface only changes its place in the stacking
    // order, not its frame.
    bigCreateButton->setGeometry(createButtonFrame(false));
    ButtonHelpers::resizeBlur(bigCreateButton);
    // Built while the screen is being shown: its parts show with it.
    const QList<QWidget*> parts{imagesView,        collectionView, featuresScrollView, featuresView,
                                remixHeaderButton, navBar,         bigCreateButton};
    for (QWidget* part : parts)
        part->show();
}

void ImageGalleryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimized window is
    // restored. They must not reload the gallery or throw away the scroll position.
    if (event->spontaneous())
        return;
    // The views have to exist first, since appeared() sizes the strip and animates one of its
    // buttons.
    loadViewIfNeeded();
    appeared();
}

void ImageGalleryView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        disappeared();
}

void ImageGalleryView::appeared()
{
    appeared_ = true;
    auto& center = platform::NotificationCenter::shared();
    // Removing earlier registrations first keeps a repeated appearance from leaving two observers,
    // which would run each refresh twice.
    center.removeAll(this);
    center.observe(galleryUpdated, this, [this](const QString&, const QVariantMap&) { refreshDocuments(); });

    // Later showings lay out the images already held. The first one takes the page now but fills
    // the grid only after the delay, and dataLoaded stays false until then so that a resize in
    // between does not fill it early.
    if (dataLoaded) {
        reloadGallery();
    } else {
        images = CloudManager::shared().galleryPage();
        QPointer<ImageGalleryView> self(this);
        Dispatch::mainAfter(firstFillDelay, [self] {
            if (!self)
                return;
            self->reloadGallery();
            self->dataLoaded = true;
        });
    }

    sizeFeatureStrip();
    ViewHelpers::animate(remixButton, true, AnimateType::wiggle);
    // Besides returning to the top, a change of value runs scrollViewDidScroll, so the create
    // button's form follows the new offset.
    collectionView->verticalScrollBar()->setValue(0);
}

void ImageGalleryView::disappeared()
{
    appeared_ = false;
    platform::NotificationCenter::shared().removeAll(this);
}

void ImageGalleryView::sizeFeatureStrip()
{
    // On the phone the strip scrolls over the buttons' own width.
    if (isPhone())
        return;
    // The buttons are spread over the gallery's width, never narrower than they need.
    const int width = std::max(this->width(), featuresView->minimumSizeHint().width());
    // Nine buttons of 96, eight gaps of 12 and two margins of 16 need 864 + 96 + 32 = 992 points.
    // A gallery 1500 wide therefore gives a strip of 1500, while one 800 wide gives 992, which
    // scrolls.
    featuresView->setGeometry(featuresView->x(), featuresView->y(), width, featuresView->height());
}

void ImageGalleryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizes can arrive before the first showing, when the parts placed below have not been made.
    if (!viewLoaded_)
        return;
    // Comes first because it gives the collection view its new width, which the comparison below
    // reads. A change of height alone leaves that width as it was and causes no reload.
    layoutInterface();
    if (appeared_)
        sizeFeatureStrip();
    // A width the waterfall was not laid out for: its columns follow the window.
    if (collectionView->viewport()->width() != laidOutWidth_ && dataLoaded)
        reloadGallery();
    // A running animation aims at a frame worked out for the old size. It is stopped and the
    // button put directly where its current form belongs.
    createTween_->stop();
    bigCreateButton->setGeometry(createButtonFrame(bigCreateButtonMinimized));
    ButtonHelpers::resizeBlur(bigCreateButton);
}

void ImageGalleryView::layoutInterface()
{
    const int w = width();
    const int h = height();
    const int bar = navBarHeight();
    navBar->setGeometry(0, 0, w, bar);
    settingsButton->move(16, (bar - settingsButton->height()) / 2);
    closeButton->move(w - closeButton->width() - 16, (bar - closeButton->height()) / 2);
    expandWindowButton->move(closeButton->x() - expandWindowButton->width() - 8, closeButton->y());
    // Leaves 80 points free on each side for the bar's buttons, which keeps the title centred on
    // the screen. The width is held at zero when the window is narrower than 160.
    titleLabel->setGeometry(80, 0, std::max(0, w - 160), bar);

    // The parts stack downward from the bar. With a bar of 60 on the phone the banner starts at
    // 80, the strip at 150 and the gallery at 250; with a bar of 70 they start at 90, 160 and 260.
    const int headerTop = bar + 20;
    remixHeaderButton->setGeometry(16, headerTop, std::max(0, w - 32), remixHeaderHeight);
    const int stripTop = headerTop + remixHeaderHeight + 10;
    featuresScrollView->setGeometry(0, stripTop, w, featureStripHeight);
    const int galleryTop = stripTop + featureStripHeight;
    // A window shorter than the parts above gives the gallery a height of zero instead of a
    // negative one.
    imagesView->setGeometry(0, galleryTop, w, std::max(0, h - galleryTop));
    // Pinned to the top of imagesView, the bottom of the screen and its sides.
    collectionView->setGeometry(0, 0, w, std::max(0, h - galleryTop));

    // Raised from back to front, so the create button ends up above everything and keeps floating
    // over the pictures.
    imagesView->raise();
    featuresScrollView->raise();
    remixHeaderButton->raise();
    navBar->raise();
    bigCreateButton->raise();
    // Has to run after the frames are set, because off the phone it replaces the banner's
    // full-width frame with a narrower one.
    viewDidLayoutSubviews();
}

void ImageGalleryView::viewDidLayoutSubviews()
{
    const QMarginsF inset(0, 0, 0, 10);
    // Set only when it differs, so that repeated layout passes do not touch the collection view.
    if (collectionView->contentInset() != inset)
        collectionView->setContentInset(inset);
    const auto children = remixHeaderButton->findChildren<BannerImageView*>(Qt::FindDirectChildrenOnly);
    if (!children.isEmpty())
        children.first()->aspectFit = true;
    // Off the phone the banner is 400 wide and centred, so a width of 1500 puts its left edge at
    // 750 - 200 = 550. The top of 90 equals the bar's 70 plus the gap of 20 and has to change
    // along with them.
    if (!isPhone()) {
        QRect frame = remixHeaderButton->geometry();
        frame.setWidth(400);
        frame.moveLeft(int(std::round(width() / 2.0 - 200)));
        frame.moveTop(90);
        remixHeaderButton->setGeometry(frame);
    }
    // Done last so that the banner picture takes the button's final size.
    for (QWidget* child : remixHeaderButton->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setGeometry(remixHeaderButton->rect());
}

QRect ImageGalleryView::createButtonFrame(bool minimized) const
{
    // Both forms share this top edge and height, so the change between them only moves and narrows
    // the button sideways. The minimized form is a square, 10 points from the right edge.
    const int y = height() - createButtonHeight - createButtonBottomMargin;
    if (minimized)
        return QRect(width() - createButtonHeight - 10, y, createButtonHeight, createButtonHeight);
    return QRect(int(std::round(width() / 2.0 - createButtonWidth / 2.0)), y, createButtonWidth,
                 createButtonHeight);
}

void ImageGalleryView::scrollViewDidScroll()
{
    const double y = collectionView->contentOffset().y();
    // The flag lets the change happen once per crossing of the threshold, not on every scroll
    // step. An offset exactly at the threshold counts as the wide form.
    if (y > createButtonThreshold && !bigCreateButtonMinimized) {
        bigCreateButtonMinimized = true;
        setCreateButtonMinimized(true);
    } else if (y <= createButtonThreshold && bigCreateButtonMinimized) {
        bigCreateButtonMinimized = false;
        setCreateButtonMinimized(false);
    }
}

void ImageGalleryView::setCreateButtonMinimized(bool minimized)
{
    // The title changes at once and only the frame is animated, so the face centres the lone icon
    // while the button is still shrinking.
    bigCreateButton->setText(minimized ? QString() : createButtonTitle);
    // Starts from where the button is now, so a change of direction halfway does not make it jump.
    const QRect from = bigCreateButton->geometry();
    const QRect to = createButtonFrame(minimized);
    QPointer<QPushButton> button(bigCreateButton);
    createTween_->start(createButtonAnimation, [button, from, to](double t) {
        if (!button)
            return;
        // Ease in and out, as the platform's default animation curve.
        const double e = t * t * (3 - 2 * t);
        // Rounds the blend to whole points. At t = 0.25 the eased value is 0.0625 * 2.5 = 0.156,
        // so an edge going from 100 to 300 stands at 131.
        auto mix = [e](int a, int b) { return int(std::round(a + (b - a) * e)); };
        button->setGeometry(mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()),
                            mix(from.height(), to.height()));
        // The blur does not follow the button by itself and is fitted again at every step.
        ButtonHelpers::resizeBlur(button);
    });
}

void ImageGalleryView::reloadGallery()
{
    // The cached frames depend on both the images and the width, so they are dropped before the
    // reload asks for new ones.
    if (auto* layout = pinterestLayout())
        layout->clearCache();
    collectionView->reloadData();
    // Remembers the width this layout was made for; resizeEvent compares against it to decide
    // whether to reload.
    laidOutWidth_ = collectionView->viewport()->width();
    collectionView->update();
    collectionView->viewport()->update();
}

double ImageGalleryView::heightForPhoto(CollectionView*, IndexPath indexPath)
{
    // The index comes from the layout, so it is checked against the current list before use.
    if (indexPath.item < 0 || indexPath.item >= images.size())
        return emptyPhotoHeight;
    const std::optional<QImage>& icon = images[indexPath.item].icon;
    // A record without a picture gets the placeholder height; a null image would also make the
    // division by its width below fail.
    if (!icon || icon->isNull())
        return emptyPhotoHeight;
    // The layout splits the width between its columns and insets each cell
    // by its padding on both sides.
    const QMarginsF inset = collectionView->contentInset();
    const double contentWidth = collectionView->viewport()->width() - (inset.left() + inset.right());
    const PinterestLayout* layout = pinterestLayout();
    // One column is assumed while the waterfall layout is not in place, and a column count below
    // one is raised to one, so the division is always defined.
    const int columns = layout ? std::max(1, layout->numberOfColumns) : 1;
    const double columnWidth = std::max(1.0, contentWidth / columns - 2 * PinterestLayout::cellPadding);
    // Keeps the picture's proportions at the column's width. Say the content is 1200 wide with 3
    // columns and a padding of 6: each picture is 400 - 12 = 388 wide, and one of 1024 x 1536
    // becomes 582 high.
    return double(icon->height()) / icon->width() * columnWidth;
}

int ImageGalleryView::numberOfItemsInSection(CollectionView*, int) { return int(images.size()); }

CollectionViewCell* ImageGalleryView::cellForItemAtIndexPath(CollectionView* view, IndexPath indexPath)
{
    // The cast relies on this identifier being registered with a factory that makes ProfileCell.
    auto* cell = static_cast<ProfileCell*>(view->dequeueReusableCell(cellIdentifier, indexPath));
    if (!cell || indexPath.item < 0 || indexPath.item >= images.size())
        return cell;
    const GalleryImage& record = images[indexPath.item];
    // Cells are reused, so a record without a picture sets an empty image to remove the one left
    // by the previous record.
    cell->profileImageView->setImage(record.icon.value_or(QImage()));
    cell->prompt = record.prompt;
    cell->setContentBackground(QColor::fromRgbF(0.11f, 0.11f, 0.11f, 1));
    return cell;
}

void ImageGalleryView::didSelectItemAtIndexPath(CollectionView*, IndexPath indexPath)
{
    const int item = indexPath.item;
    if (item < 0 || item >= images.size())
        return;
    auto* pager = new ImageViewHost();
    // Index, image and list are all taken from the same state of the gallery, so the pager opens
    // on the picture that was clicked.
    pager->currentIndex = item;
    pager->currentImage = images[item];
    pager->images = images;
    // Requests made in the pager come back to the gallery's own delegate methods, which pass them
    // on.
    pager->delegate = this;
    presentScreen(pager, kPopupContentSize, false);
}

void ImageGalleryView::presentScreen(QWidget* screen, QSize size, bool nextTurn, bool animated)
{
    // Both ends are tracked because presenting may wait for the next turn. If the screen has gone
    // there is nothing to show; if the gallery has gone, the screen was never given to a presenter
    // and is deleted here so that it does not leak.
    QPointer<ImageGalleryView> self(this);
    QPointer<QWidget> shown(screen);
    auto present = [self, shown, size, animated] {
        if (!shown)
            return;
        if (!self) {
            delete shown.data();
            return;
        }
        platform::ui::PresentationOptions options;
        options.style = platform::ui::PresentationStyle::formSheet;
        options.preferredContentSize = size;
        options.animated = animated;
        Presenter::present(shown, self, options);
    };
    if (nextTurn)
        Dispatch::main(std::move(present));
    else
        present();
}

void ImageGalleryView::dismissRequest(bool animated)
{
    // One call closes one level: a screen shown over the gallery goes first, and the gallery
    // itself is closed only when nothing is presented over it.
    if (QWidget* shown = Presenter::presentedScreen(this); shown && shown != this) {
        Presenter::dismiss(shown, animated);
        return;
    }
    if (Presenter::isPresented(this))
        Presenter::dismiss(this, animated);
}

void ImageGalleryView::onCreate()
{
    // An empty prompt, as no text has been entered at this point; the strip's button and the
    // floating one both end here.
    if (delegate)
        delegate->createImage(QString());
}

void ImageGalleryView::onBigCreateButton() { onCreate(); }

void ImageGalleryView::onVideo()
{
    if (delegate)
        delegate->createVideo(QImage());
}

void ImageGalleryView::onRemix()
{
    // Passes a null image because no picture has been chosen yet, and asks for the next turn so
    // that the click is finished before the screen opens.
    ToolLauncher::present(GenerativeTool::remix, QImage(), this, this, {.nextTurn = true});
}

void ImageGalleryView::onAudio() { ToolLauncher::present(GenerativeTool::audio, QImage(), this, this); }

void ImageGalleryView::onExpand() { ToolLauncher::present(GenerativeTool::expand, QImage(), this, this); }

void ImageGalleryView::onAnalyze()
{
    ToolLauncher::present(GenerativeTool::analyze, QImage(), this, this, {.nextTurn = true});
}

void ImageGalleryView::onPortrait()
{
    // The portrait screen is opened without an owner.
    ToolLauncher::present(GenerativeTool::portrait, QImage(), this, nullptr, {.nextTurn = true});
}

void ImageGalleryView::onUpscale()
{
    ToolLauncher::present(GenerativeTool::upscale, QImage(), this, this, {.nextTurn = true});
}

void ImageGalleryView::onEdit()
{
    // A second click while the picker is open does nothing, so pickers do not pile up.
    if (KestrunePicker::isOpenFor(this))
        return;
    auto* picker = new KestrunePicker();
    picker->showCamera = false;
    // The picked image comes back through importPhoto.
    picker->photoDelegate = this;
    presentScreen(picker, kPopupContentSize, false);
}

void ImageGalleryView::onSettings() { presentScreen(new SettingsViewController(), smallPopupSize, false, true); }

void ImageGalleryView::onExpandWindow()
{
    // The leading :: is needed because the member function of the same name would otherwise be
    // chosen. No value means that the size was not changed, and nothing is laid out again.
    const std::optional<bool> maximized = ::toggleWindowSize(delegate);
    if (!maximized)
        return;
    windowMaximized = *maximized;
    // The sheet may still be settling to its new size: lay out once it has.
    QPointer<ImageGalleryView> self(this);
    Dispatch::mainAfter(relayoutDelay, [self] {
        if (self)
            self->reloadGallery();
    });
}

void ImageGalleryView::onPullToRefresh()
{
    CloudManager& cloud = CloudManager::shared();
    cloud.fetchNews();
    // Its report ("IMAGE_GALLERY_UPDATED", good or failed) ends the refresh.
    cloud.fetchGallery();
}

void ImageGalleryView::refreshDocuments()
{
    QPointer<ImageGalleryView> self(this);
    // The update is queued instead of being done inside the notification's own call, and the
    // gallery is checked again when its turn comes.
    Dispatch::main([self] {
        if (!self)
            return;
        self->refreshControl->endRefreshing();
        // The list is replaced and reloaded in the same turn, so the item count, the heights and
        // the cells all refer to the same images.
        self->images = CloudManager::shared().galleryPage();
        self->reloadGallery();
    });
}

void ImageGalleryView::onClose()
{
    dismissRequest(true);
    platform::NotificationCenter::shared().removeAll(this);
}

void ImageGalleryView::createImage(const QString& prompt)
{
    if (delegate)
        delegate->createImage(prompt);
}

void ImageGalleryView::useImage(const QImage& image, const QString& prompt)
{
    QPointer<ImageGalleryView> self(this);
    // On the main thread the delegate gets the image in a later turn, while the menu state and the
    // dismissal below are handled within this call.
    Dispatch::main([self, image, prompt] {
        if (self && self->delegate)
            self->delegate->useImage(image, prompt);
    });
    Coordinator::shared().menuState = MenuState::editMode;
    dismissRequest(false);
}

// The gallery takes no action on a project; the request ends here.
void ImageGalleryView::openProject(const std::shared_ptr<PDLEntry>&) {}

void ImageGalleryView::createVideo(const QImage& image)
{
    if (delegate)
        delegate->createVideo(image);
}

// Answers with a fixed size and changes no window. The bar's button goes through the free function
// instead.
QSize ImageGalleryView::toggleWindowSize() { return kPopupContentSize; }

void ImageGalleryView::importPhoto(const QImage& image)
{
    // On the main thread the image is used within the call; from any other thread it is queued,
    // because the steps that follow dismiss widgets.
    if (Dispatch::isMainThread()) {
        didPickImage(image);
        return;
    }
    QPointer<ImageGalleryView> self(this);
    Dispatch::main([self, image] {
        if (self)
            self->didPickImage(image);
    });
}

void ImageGalleryView::didPickImage(const QImage& image) { useImage(image, QString()); }

void ImageGalleryView::imagePickerController(ImagePickerController& picker, const QVariantMap& info)
{
    const QVariant value = info.value(ImagePickerController::originalImageKey);
    // A missing key gives an invalid variant, which fails this test too. Only a value stored as
    // QImage is accepted, and the picker stays open otherwise.
    if (value.metaType() != QMetaType::fromType<QImage>())
        return;
    const QImage image = value.value<QImage>();
    if (image.isNull())
        return;
    // The picker goes first, since didPickImage ends in dismissRequest, which closes a presented
    // screen before it considers the gallery.
    picker.dismiss(false);
    didPickImage(image);
}

void ImageGalleryView::imagePickerControllerDidCancel(ImagePickerController& picker)
{
    // Cancelling sets the menu to edit mode as a pick does, but closes only the picker and leaves
    // the gallery as it is.
    Coordinator::shared().menuState = MenuState::editMode;
    picker.dismiss(false);
}

void ImageGalleryView::demoImageUsePrompt(const QString& prompt)
{
    // Only the prompt is passed on; the gallery does not close itself here, unlike in useImage.
    if (delegate)
        delegate->createImage(prompt);
}

void ImageGalleryView::demoImageEdit(const QImage&, const QString&) {}

void ImageGalleryView::demoImageOpenEntry(const std::shared_ptr<PDLEntry>&) {}
