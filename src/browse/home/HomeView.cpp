/*
 * Builds the home screen and turns what the user does on it into the three callbacks supplied by
 * the host. A drop travels from dropItems through handleDrop and loadDroppedItems to
 * useDroppedImage, with a turn of the main queue before each of the last two. The callbacks take
 * no arguments, so the shared user's tempImage or tempFileURL has to be written before onEdit or
 * onEditProject runs. Deferred steps hold a QPointer to the screen and do nothing once it has been
 * deleted.
 */
#include "browse/home/HomeView.h"

#include "ai/image/KestruneUser.h"
#include "browse/home/HomeActionSheet.h"
#include "browse/home/HomeDropZone.h"
#include "browse/home/HomeHeroView.h"
#include "browse/home/HomeRecentProjectsRow.h"
#include "model/OEImage.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/photos/ImageDecoding.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "platform/ui/TypeIdentifiers.h"
#include "settings/NewSettingsView.h"
#include "widgets/controls/SidewaysScrollArea.h"
#include "widgets/controls/ToolIconButton.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The platform's default padding (points).
constexpr int kPadding = 16;

// Alpha 178 of 255 draws the symbol in white at about 70 percent. The style sheet removes the
// border and background, so only the symbol shows on the gradient.
QToolButton* cornerButton(const QString& symbol, int pixelSize, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(platform::ui::systemSymbol(symbol, QColor(255, 255, 255, 178)));
    button->setIconSize(QSize(pixelSize, pixelSize));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The presented screen that holds `widget` (itself or an ancestor), or null.
QWidget* presentationHolding(QWidget* widget)
{
    // The walk goes upward and stops at the first match, so with nested presentations the
    // innermost one that holds the widget is found.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (platform::ui::Presenter::isPresented(w))
            return w;
    return nullptr;
}

} // namespace

// The idiom is asked twice because members are initialised in the order of their declaration:
// ListImageSize comes before tablet_ in the class, so it cannot read tablet_ yet.
HomeView::HomeView(Action onImport, Action onEdit, Action onEditProject, QWidget* parent)
    : QWidget(parent), onImport(std::move(onImport)), onEdit(std::move(onEdit)),
      onEditProject(std::move(onEditProject)),
      ListImageSize(platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad ? 150.0 : 120.0),
      tablet_(platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad)
{
    setObjectName(QStringLiteral("HomeView"));
    // The home navigation bar's more-options button shows the home's sheet.
    HomeActionSheet::install();

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stack->setSpacing(10);

    // The hero keeps the default padding on every edge and 20 points more on top.
    auto* heroFrame = new QWidget(this);
    auto* heroLayout = new QVBoxLayout(heroFrame);
    // Together with the stack's own margin of 16 the hero starts 16 + 36 = 52 points from the top
    // of the screen and 32 from its sides.
    heroLayout->setContentsMargins(kPadding, kPadding + 20, kPadding, kPadding);
    hero_ = new HomeHeroView(tablet_, heroFrame);
    heroLayout->addWidget(hero_);
    stack->addWidget(heroFrame);

    dropZone_ = new HomeDropZone(tablet_, this);
    dropZone_->onDrop = [this](const QList<HomeDropItem>& items) { return handleDrop(items); };
    // The constructor's parameter has the member's name and has been moved from, so the lambda
    // must go through this-> to reach the stored callback. Reading it at the click also honours a
    // callback that was replaced later.
    connect(dropZone_, &HomeDropZone::tapped, this, [this] {
        if (this->onImport)
            this->onImport();
    });
    stack->addWidget(dropZone_, 0, Qt::AlignHCenter);
    // The stretch takes the spare height, which keeps the header and the recent row at the bottom
    // of the screen.
    stack->addStretch(1);

    header_ = new QLabel(QStringLiteral("Recent Projects"), this);
    header_->setObjectName(QStringLiteral("homeRecentHeader"));
    header_->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), tablet_ ? 18 : 16));
    header_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,102); padding-left: 20px;"));
    stack->addWidget(header_);

    recentScroll_ = new SidewaysScrollArea(this);
    recentScroll_->setObjectName(QStringLiteral("homeRecentScroll"));
    recentScroll_->setFrameShape(QFrame::NoFrame);
    recentScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    recentScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    recentScroll_->setStyleSheet(QStringLiteral("background: transparent;"));
    recentScroll_->viewport()->setAutoFillBackground(false);
    // With both scroll bars off, a height equal to a square's side shows exactly one full row, 150
    // points on a tablet and 120 elsewhere.
    recentScroll_->setFixedHeight(int(ListImageSize));
    // Made without a parent because setWidget below gives the row to the scroll area, which owns
    // it from then on.
    recentRow_ = new HomeRecentProjectsRow(store, ListImageSize, tablet_ ? 20.0 : 8.0);
    recentRow_->setAutoFillBackground(false);
    recentScroll_->setWidget(recentRow_);
    recentScroll_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(recentRow_, &HomeRecentProjectsRow::cellTapped, this, &HomeView::openRecentProject);
    stack->addWidget(recentScroll_);

    // The top bar lies over the content.
    topBar_ = new QWidget(this);
    // The bar is not added to the stack, so it takes no room there and gets its geometry from
    // layoutTopBar alone.
    topBar_->setObjectName(QStringLiteral("homeTopBar"));
    auto* bar = new QHBoxLayout(topBar_);
    bar->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    bar->setSpacing(0);
    settingsButton_ = cornerButton(QStringLiteral("gearshape"), 28, topBar_);
    settingsButton_->setObjectName(QStringLiteral("homeSettingsButton"));
    settingsButton_->setAccessibleName(platform::ui::localizedString(QStringLiteral("Settings")));
    settingsButton_->setToolTip(settingsButton_->accessibleName());
    bar->addSpacing(10);
    bar->addWidget(settingsButton_);
    bar->addStretch(1);
    navigationBar_ = new HomeNavigationBar(this);
    navigationBar_->homeTableVC = this;
    moreButton_ = cornerButton(QStringLiteral("ellipsis"), 24, topBar_);
    moreButton_->setObjectName(QStringLiteral("homeMoreButton"));
    moreButton_->setAccessibleName(platform::ui::localizedString(QStringLiteral("More Options")));
    moreButton_->setToolTip(moreButton_->accessibleName());
    bar->addWidget(moreButton_);
    closeButton_ = cornerButton(QStringLiteral("xmark"), 24, topBar_);
    closeButton_->setObjectName(QStringLiteral("homeCloseButton"));
    closeButton_->setAccessibleName(platform::ui::localizedString(QStringLiteral("Close")));
    closeButton_->setToolTip(closeButton_->accessibleName());
    bar->addSpacing(20);
    bar->addWidget(closeButton_);
    bar->addSpacing(15);
    connect(settingsButton_, &QToolButton::clicked, this, [this] { setShowSettings(true); });
    connect(closeButton_, &QToolButton::clicked, this, &HomeView::dismiss);
    connect(moreButton_, &QToolButton::clicked, navigationBar_, &HomeNavigationBar::showMoreOptions);
    // The first placement; resizeEvent repeats it, since no layout follows the screen's width for
    // the bar.
    layoutTopBar();
}

HomeView::~HomeView() = default;

// Null before the first presentation and again once the cover has been deleted, because the member
// is a QPointer.
NewSettingsView* HomeView::settingsCover() const { return settingsCover_; }

void HomeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0.0, QColor::fromRgbF(0.12f, 0.07f, 0.18f));
    gradient.setColorAt(1.0, QColor::fromRgbF(0.05f, 0.05f, 0.2f));
    painter.fillRect(rect(), gradient);
}

void HomeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each showing schedules its own refresh.
    QPointer<HomeView> self(this);
    // Hiding the screen within the delay does not cancel the refresh; only its deletion does.
    platform::Dispatch::mainAfter(refreshDelay, [self] {
        if (self)
            self->store.refreshDocuments();
    });
}

void HomeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutTopBar();
}

void HomeView::layoutTopBar()
{
    // The bar spans the full width at its natural height. Raising it keeps it above its siblings,
    // so its buttons receive the clicks.
    topBar_->setGeometry(0, 0, width(), topBar_->sizeHint().height());
    topBar_->raise();
}

void HomeView::setShowSettings(bool show)
{
    // An equal request ends here, so a second true cannot stack another cover on the first.
    if (show == showSettings_)
        return;
    // The flag changes before anything is presented or dismissed. When false was requested, the
    // closed handler then finds it already cleared and stays silent, so the signal at the end is
    // the only one sent.
    showSettings_ = show;
    if (show) {
        auto* cover = new NewSettingsView();
        settingsCover_ = cover;
        QPointer<HomeView> self(this);
        // The cover reports its dismissal when it is hidden; one that was
        // never on screen goes with its deletion.
        const auto closed = [self] {
            if (self && self->showSettings_) {
                self->showSettings_ = false;
                emit self->showSettingsChanged(false);
            }
        };
        // Both signals lead to the same handler. The first to arrive clears the flag and reports,
        // and the other finds nothing left to do.
        connect(cover, &NewSettingsView::dismissed, this, closed);
        connect(cover, &QObject::destroyed, this, closed);
        platform::ui::PresentationOptions options;
        options.style = platform::ui::PresentationStyle::fullScreen;
        platform::ui::Presenter::present(cover, this, options);
    } else if (settingsCover_) {
        platform::ui::Presenter::dismiss(settingsCover_, true);
    }
    emit showSettingsChanged(showSettings_);
}

void HomeView::dismiss()
{
    if (QWidget* holder = presentationHolding(this))
        platform::ui::Presenter::dismiss(holder, true);
}

// A URL that is not a local file still gets an item, left empty and not marked as an image. Image
// data adds one item at most: a drop with one file that also offers image/png and image/jpeg gives
// two items, the file and the first listed format.
QList<HomeDropItem> HomeView::dropItems(const QMimeData& mime)
{
    QList<HomeDropItem> items;
    for (const QUrl& url : mime.urls()) {
        HomeDropItem item;
        if (url.isLocalFile()) {
            item.localFile = url.toLocalFile();
            item.conformsToImage =
                platform::ui::pathConformsToTypes(item.localFile, {QStringLiteral("public.image")});
        }
        items.append(item);
    }
    for (const QString& format : mime.formats()) {
        if (format.startsWith(QLatin1String("image/"))) {
            HomeDropItem item;
            item.data = mime.data(format);
            item.conformsToImage = !item.data.isEmpty();
            items.append(item);
            return items;
        }
    }
    // Reached only when no image/ format was listed, for a picture passed as an object instead of
    // encoded bytes.
    if (mime.hasImage()) {
        HomeDropItem item;
        item.image = qvariant_cast<QImage>(mime.imageData());
        item.conformsToImage = !item.image.isNull();
        items.append(item);
    }
    return items;
}

bool HomeView::handleDrop(const QList<HomeDropItem>& items)
{
    // The answer rests on the conformsToImage flags alone, because the drop wants it at once while
    // decoding can take long. The filtered list is captured by value, so it outlives the caller's.
    QList<HomeDropItem> images;
    for (const HomeDropItem& item : items)
        if (item.conformsToImage)
            images.append(item);
    if (images.isEmpty())
        return false;
    QPointer<HomeView> self(this);
    platform::Dispatch::main([self, images] {
        if (self)
            self->loadDroppedItems(images);
    });
    return true;
}

void HomeView::loadDroppedItems(const QList<HomeDropItem>& items)
{
    const platform::ImageDecodeLimits limits = platform::ImageDecodeLimits::forPhoto(OEImage::maximumPhotoSide);
    for (const HomeDropItem& item : items) {
        QImage image;
        if (!item.localFile.isEmpty()) {
            const QFileInfo info(item.localFile);
            // Folders and missing files fail isFile. The size is checked before reading so that a
            // huge file never gets into memory; a file of exactly 268435456 bytes is still read.
            if (!info.isFile() || info.size() > maximumDroppedFileBytes)
                continue;
            image = platform::readImageFile(item.localFile, limits).image;
        } else if (!item.data.isEmpty()) {
            image = platform::decodeImageData(item.data, limits).image;
        } else if (!item.image.isNull()) {
            image = item.image;
        }
        // An item that does not decode gives way to the next one, so a broken file followed by a
        // good one yields the second picture.
        if (image.isNull())
            continue;
        // Stored before the next step is queued, because useDroppedImage takes no argument and
        // reads the picture from this member.
        droppedImage = image;
        QPointer<HomeView> self(this);
        platform::Dispatch::main([self] {
            if (self)
                self->useDroppedImage();
        });
        // Ends the search at the first picture; later items of the same drop are not decoded.
        return;
    }
}

void HomeView::useDroppedImage()
{
    KestruneUser::shared().tempImage = droppedImage;
    if (onEdit)
        onEdit();
}

void HomeView::openRecentProject(const DocumentRow& row)
{
    // A row without a document, or one whose document has no path, has nothing to open and is
    // ignored.
    if (!row || row->fileURL().isEmpty())
        return;
    // The address is worked out now, so the delayed step does not depend on the row still
    // existing.
    const QUrl url = QUrl::fromLocalFile(row->fileURL());
    // The host's callback may point into a host that has gone by then: the
    // step runs only while this screen (a child of the host) is still there.
    QPointer<HomeView> self(this);
    platform::Dispatch::mainAfter(openDelay, [self, url] {
        if (!self)
            return;
        KestruneUser::shared().tempFileURL = url;
        if (self->onEditProject)
            self->onEditProject();
    });
}
