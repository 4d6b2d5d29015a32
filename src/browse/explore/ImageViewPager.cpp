/*
 * Shows one picture at a time over a dimmed backdrop made from it, with its prompt and the
 * controls for paging, closing and reusing the prompt. The subclass supplies the pictures: the
 * first showing takes the current one, and the arrows then go by index through pageStep. Each
 * change passes through display, which stores the picture and prompt and refreshes what depends on
 * them. The nested picture view keeps no state of its own but reads the pager's fields at every
 * paint.
 */
#include "browse/explore/ImageViewPager.h"

#include "ai/image/KestruneUser.h"
#include "common/ImageHelpers.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "widgets/controls/PagerChrome.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr double pictureBlurRadius = 30;
constexpr int pictureInset = 4;
// The platform's standard padding, inside and around the prompt box.
constexpr int standardPadding = 16;

} // namespace

// Works out the index to store and whether to show its picture. With 5 pictures, 4 and +1 gives 4
// without showing, so the last picture stays. A stale index of 9 and -1 also gives 4 without
// showing: the index is only brought back into range.
PageStep pageStep(int index, int count, int delta)
{
    // With nothing to page through, the index is left as it was.
    if (count <= 0)
        return {index, false};
    // The sum is made in a wider type so that it cannot overflow near the limits of int.
    const long long next = (long long)index + delta;
    if (next < 0)
        return {0, false};
    if (next >= count)
        return {count - 1, false};
    return {int(next), true};
}

// The picture, fitted with its aspect kept inside 4 points of padding, moved
// by the drag offset, scaled by the fade amount about its centre, and blurred
// while loading.
class ImageViewPager::PictureView : public QWidget {
public:
    explicit PictureView(ImageViewPager& pager) : QWidget(&pager), pager_(pager)
    {
        setObjectName(QStringLiteral("pagerPicture"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Lets the pager's backdrop show around the picture.
        setAttribute(Qt::WA_TranslucentBackground);
    }

    // Where the picture is drawn, in this view's coordinates (empty without one).
    QRectF pictureRect() const
    {
        if (pager_.image.isNull())
            return {};
        const QRectF area = QRectF(rect()).adjusted(pictureInset, pictureInset, -pictureInset, -pictureInset);
        if (area.isEmpty())
            return {};
        // An 800 × 400 picture in a 408 × 308 view has 400 × 300 to fit in and becomes 400 × 200.
        const QSizeF size = QSizeF(pager_.image.size()).scaled(area.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(area.center() + QPointF(pager_.dragX, pager_.dragY));
        // Maps a fade of 1 to full size and 0 to half size, so 400 × 200 shrinks to 200 × 100. The
        // shrinking is done about the centre already moved by the drag, so the drag distance
        // itself is not scaled.
        const double scale = pager_.opacityAmount * 0.5 + 0.5;
        QRectF scaled(QPointF(), target.size() * scale);
        scaled.moveCenter(target.center());
        return scaled;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QRectF target = pictureRect();
        if (target.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The blurred copy is made anew at each paint while loading; `image` itself stays sharp.
        painter.drawImage(target, pager_.isLoading ? blurred(pager_.image, pictureBlurRadius) : pager_.image);
    }

private:
    ImageViewPager& pager_;
};

ImageViewPager::ImageViewPager(std::function<void()> onRecreate, int currentIndex, QWidget* parent)
    : QWidget(parent), onRecreate(std::move(onRecreate)), currentIndex(currentIndex),
      tablet_(platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad)
{
    // Both sizes must be set before build, which makes the fonts from them.
    fontSize = tablet_ ? 16 : 14;
    fontSize2 = tablet_ ? 18 : 14;
    build();
    // Needs the prompt box that build has just made, and hides it while the prompt is empty.
    updatePrompt();
}

ImageViewPager::~ImageViewPager() = default;

// Turning the pointer into a QWidget needs the complete class, which is defined above.
QWidget* ImageViewPager::pictureView() const { return pictureView_; }

void ImageViewPager::build()
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_StyledBackground, false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Title bar: the close button at the trailing edge, the title centred
    // over the whole bar.
    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("pagerBar"));
    bar_->setAutoFillBackground(true);
    QPalette black = bar_->palette();
    black.setColor(QPalette::Window, Qt::black);
    bar_->setPalette(black);
    auto* barGrid = new QGridLayout(bar_);
    barGrid->setContentsMargins(0, 8, 0, 8);
    auto* closeRow = new QHBoxLayout;
    closeRow->setContentsMargins(0, barTopPadding(tablet_), closeTrailingPadding(tablet_), 0);
    closeRow->addStretch(1);
    close_ = pager_chrome::symbolButton(QStringLiteral("xmark"), 22, QColor(255, 255, 255, 153), bar_);
    close_->setObjectName(QStringLiteral("pagerClose"));
    close_->setAccessibleName(QStringLiteral("Close"));
    close_->setToolTip(close_->accessibleName());
    closeRow->addWidget(close_);
    barGrid->addLayout(closeRow, 0, 0);
    title_ = new QLabel(QStringLiteral("ORVINE ART"), bar_);
    title_->setObjectName(QStringLiteral("pagerTitle"));
    title_->setFont(platform::ui::fontNamed(QStringLiteral("Nebula"), 13));
    title_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,102); background: transparent;"));
    title_->setAlignment(Qt::AlignCenter);
    // The title shares its grid cell with the close row and lies above it, so clicks have to pass
    // through.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    barGrid->addWidget(title_, 0, 0, Qt::AlignCenter);
    column->addWidget(bar_);

    pictureView_ = new PictureView(*this);
    // The picture alone has a stretch factor and takes the spare height.
    column->addWidget(pictureView_, 1);

    column->addLayout(pager_chrome::arrowRow(this, left_, right_));

    QHBoxLayout* promptRow = nullptr;
    promptBox_ = pager_chrome::promptBox(this, fontSize2, standardPadding, promptRow);
    // Clicks, context menus and resizes of the box are handled in eventFilter.
    promptBox_->installEventFilter(this);
    column->addLayout(promptRow);

    tryThis_ = new QPushButton(platform::ui::systemSymbol(QStringLiteral("quote.bubble"), Qt::white),
                               QStringLiteral("Try this"), this);
    tryThis_->setObjectName(QStringLiteral("pagerTryThis"));
    // The style's radius of 20 is half this height, which gives the button round ends.
    tryThis_->setFixedSize(150, 40);
    tryThis_->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), fontSize));
    tryThis_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent;"
                                           " border: 1px solid rgba(128,128,128,153); border-radius: 20px; }"
                                           "QPushButton:hover { background: rgba(255,255,255,20); }"));
    tryThis_->setCursor(Qt::PointingHandCursor);
    auto* tryRow = new QHBoxLayout;
    tryRow->setContentsMargins(10 + 4, 10 + 4, 10 + 4, 10 + 4);
    tryRow->addStretch(1);
    tryRow->addWidget(tryThis_);
    tryRow->addStretch(1);
    column->addLayout(tryRow);

    connect(left_, &QToolButton::clicked, this, &ImageViewPager::showPrevious);
    connect(right_, &QToolButton::clicked, this, &ImageViewPager::showNext);
    connect(close_, &QToolButton::clicked, this, &ImageViewPager::close);
    connect(tryThis_, &QPushButton::clicked, this, &ImageViewPager::tryThis);
}

void ImageViewPager::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first picture waits for the first showing because the constructor runs before the
    // subclass exists, when its overrides cannot be called. Later showings keep the page reached.
    if (appeared_)
        return;
    appeared_ = true;
    appear();
}

void ImageViewPager::appear()
{
    // The first picture comes from the current image, whatever the list
    // holds at `currentIndex`.
    const std::optional<PagerPicture> current = currentPicture();
    // Without a current image the pager starts with an empty picture and no prompt.
    display(current.value_or(PagerPicture{}));
    // Paging counts from here: starting at 3, the right arrow shows entry 4 of the list.
    imageIndex = currentIndex;
}

void ImageViewPager::showPrevious() { step(-1); }
void ImageViewPager::showNext() { step(+1); }

void ImageViewPager::step(int delta)
{
    const int count = imageCount();
    const PageStep next = pageStep(imageIndex, count, delta);
    // Stored even when nothing is shown, so an index outside the list is corrected by the first
    // step.
    imageIndex = next.index;
    if (next.show)
        display(pictureAt(next.index));
}

void ImageViewPager::display(const PagerPicture& picture)
{
    image = picture.icon;
    prompt = picture.prompt;
    updatePicture();
    updatePrompt();
}

void ImageViewPager::updatePicture()
{
    // Made once per picture and kept, so that painting only has to stretch it.
    backdrop_ = dimmedBackdrop(image);
    update();
    pictureView_->update();
}

void ImageViewPager::updatePrompt()
{
    promptBox_->setVisible(!prompt.isEmpty());
    if (prompt.isEmpty()) {
        promptBox_->clear();
        return;
    }
    const QFontMetrics metrics(promptBox_->font());
    if (expandPrompt) {
        promptBox_->setWordWrap(true);
        promptBox_->setText(prompt);
        // Up to 20 lines plus the padding: with a line spacing of 20 points that is 432, against
        // 52 when collapsed.
        promptBox_->setMaximumHeight(20 * metrics.lineSpacing() + 2 * standardPadding);
    } else {
        promptBox_->setWordWrap(false);
        // Before the first layout the box may be narrower than its padding; the width for the text
        // must not go below zero.
        const int available = std::max(0, promptBox_->width() - 2 * standardPadding);
        // Line breaks become spaces so that the short form stays on one line. The change is made
        // on a copy, and `prompt` keeps the full text.
        promptBox_->setText(metrics.elidedText(QString(prompt).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                               Qt::ElideRight, available));
        promptBox_->setMaximumHeight(metrics.lineSpacing() + 2 * standardPadding);
    }
}

void ImageViewPager::togglePrompt()
{
    expandPrompt = !expandPrompt;
    updatePrompt();
}

// Copies the whole prompt, even while the box shows it shortened.
void ImageViewPager::copyPrompt() { platform::ui::Pasteboard::general().setString(prompt); }

std::unique_ptr<QMenu> ImageViewPager::promptMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->addAction(platform::ui::systemSymbol(QStringLiteral("doc.on.doc"), Qt::white), QStringLiteral("Copy"), this,
                    &ImageViewPager::copyPrompt);
    return menu;
}

void ImageViewPager::tryThis()
{
    KestruneUser& user = KestruneUser::shared();
    // The prompt is stored before the callback, since ImageViewHost reads it from there once its
    // sheet has closed.
    user.lastPrompt = prompt;
    user.updatePrompt = true;
    // The callback may close and destroy the pager, so it is checked before the hook is called.
    QPointer<ImageViewPager> self(this);
    if (onRecreate)
        onRecreate();
    if (self)
        didTryThis();
}

void ImageViewPager::close()
{
    // A host's own way of closing comes first. Without one the pager closes itself if it is
    // presented, and otherwise nothing happens.
    if (dismiss) {
        dismiss();
        return;
    }
    if (platform::ui::Presenter::isPresented(this))
        platform::ui::Presenter::dismiss(this, true);
}

void ImageViewPager::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (backdrop_.isNull())
        return;
    // The backdrop is drawn over black, so a lower amount darkens it. It is stretched to the whole
    // area without keeping its aspect.
    painter.setOpacity(opacityAmount);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), backdrop_);
}

bool ImageViewPager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == promptBox_) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                togglePrompt();
                // The release is used up here; other buttons go on to the box.
                return true;
            }
            break;
        case QEvent::ContextMenu:
            // The call blocks until the menu closes, and the menu is freed at the end of this
            // statement.
            promptMenu()->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        case QEvent::Resize:
            // The short form was cut for the old width and has to be cut again; the expanded text
            // wraps by itself. The event still goes on to the box.
            if (!expandPrompt)
                updatePrompt();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
