/*
 * Builds the photo chooser's screen and runs it: small helper widgets turn mouse events into taps,
 * long presses and drags, and the picker acts on them. Photos flow from the library through a
 * background scan into `assets`, from which reloadData makes one cell per row and layoutGrid
 * places the cells. A choice runs from returnAsset through a background load to
 * deliverChosenPhoto, which calls the delegate and closes the picker. The flags `scanning_` (with
 * `generation_`), `choosing_` and `closing_` keep these paths from overlapping. Background work
 * gets copies of the values it needs and returns through the main queue, where a QPointer check
 * comes before the picker is used.
 */
#include "media/photogrid/PDLCustomImagePicker.h"

#include "media/SamplePhotosView.h"
#include "media/camera/PDLYCameraViewController.h"
#include "media/photogrid/PDLCustomImagePickerDelegate.h"
#include "media/photogrid/PDLPhotoPickerCell.h"
#include "media/photogrid/PhotoFileReading.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/ui/Presenter.h"
#include "platform/vision/PDLDepthData.h"
#include "widgets/feedback/activity/RNActivityView.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using platform::Dispatch;
using platform::PhotoAsset;
using platform::PhotoLibrary;

namespace photo_grid {

// The grid's content. It turns presses into the grid's taps and long
// presses: a press held 0.3 s (dispatch time) without moving is a long
// press; a release on the thumbnail that was pressed, without a long press
// and without moving, is a tap.
class ContentView : public QWidget {
public:
    explicit ContentView(PDLCustomImagePicker* picker) : picker_(picker) { setObjectName(QStringLiteral("photoGrid")); }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            QWidget::mousePressEvent(event);
            return;
        }
        // The flags of the former press are cleared here and not at release, so each left press
        // starts from the same state whatever the last one ended as.
        pressed_ = true;
        moved_ = false;
        longPressed_ = false;
        pressPosition_ = event->position();
        // The delayed block carries the token of its own press. A release, a move or a newer press
        // raises `token_`, so a block from press 4 that wakes when the token is 5 does nothing.
        // The timer itself is never cancelled.
        const quint64 token = ++token_;
        QPointer<ContentView> self(this);
        Dispatch::mainAfter(0.3, [self, token] {
            if (!self || self->token_ != token || !self->pressed_)
                return;
            self->longPressed_ = true;
            self->picker_->onLongTapForPreview(PDLCustomImagePicker::GestureState::began, self->pressPosition_);
        });
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // The distance is the sum of both axes: a drift of (5, 5) gives 10 and still counts as
        // holding still, (6, 5) gives 11 and ends both the tap and the long press. Once the long
        // press has fired, movement no longer matters.
        if (pressed_ && !longPressed_ && (event->position() - pressPosition_).manhattanLength() > 10) {
            moved_ = true;
            ++token_;
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!pressed_ || event->button() != Qt::LeftButton)
            return;
        pressed_ = false;
        // Retires the delayed block of this press, which may still be waiting if the release came
        // before 0.3 s.
        ++token_;
        // The release of a long press must not go on to the tap below, or opening a preview would
        // also choose the photo. The picker ignores the ended state, so the preview stays up after
        // the button is let go.
        if (longPressed_) {
            picker_->onLongTapForPreview(PDLCustomImagePicker::GestureState::ended, event->position());
            return;
        }
        // Press and release must fall on the same thumbnail. A press in a gap gives -1 and selects
        // nothing, even when the release lands on a photo.
        const int row = picker_->rowAt(pressPosition_);
        if (!moved_ && row >= 0 && picker_->rowAt(event->position()) == row)
            picker_->didSelectItem(row);
    }

private:
    PDLCustomImagePicker* picker_;
    bool pressed_ = false;
    bool moved_ = false;
    bool longPressed_ = false;
    QPointF pressPosition_;
    // Number of the current press or of the event that ended it; only equality with a captured
    // value matters.
    quint64 token_ = 0;
};

// The backdrop of the preview: a dark veil over the picker whose alpha the
// drag of the preview sets. Hidden (and so deaf to clicks) at alpha 0.
class DimmedView : public QWidget {
public:
    DimmedView(PDLCustomImagePicker* picker, QWidget* parent) : QWidget(parent), picker_(picker)
    {
        setObjectName(QStringLiteral("vDimmed"));
        effect_ = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect_);
        // Needs `effect_` to be set already, since setAlpha uses it. The explicit hide also keeps
        // the backdrop hidden when the picker itself is first shown.
        setAlpha(0);
    }

    double alpha() const { return alpha_; }
    void setAlpha(double alpha)
    {
        // The value is kept as given and only the painted opacity is clamped: setAlpha(1.2) paints
        // at 1 while alpha() answers 1.2. The drag code reads the unclamped value back when it
        // decides whether to snap back.
        alpha_ = alpha;
        effect_->setOpacity(std::clamp(alpha, 0.0, 1.0));
        setVisible(alpha > 0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(10, 10, 12, 215));
    }
    // Accepting the press keeps it from travelling on to the picker underneath and brings the
    // matching release to this widget.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged off the backdrop before the release closes nothing.
        if (rect().contains(event->position().toPoint()))
            picker_->onTapOnDimmedView();
    }

private:
    PDLCustomImagePicker* picker_;
    QGraphicsOpacityEffect* effect_ = nullptr;
    double alpha_ = 0;
};

// The large picture of a long press. A drag moves it up or down (the pan that
// closes it); a click without a drag is a tap on the backdrop.
class PreviewView : public QLabel {
public:
    PreviewView(PDLCustomImagePicker* picker, QWidget* parent) : QLabel(parent), picker_(picker)
    {
        setObjectName(QStringLiteral("ivPreview"));
        setAlignment(Qt::AlignCenter);
    }

    void setPicture(const QImage& picture)
    {
        // The picture is kept unscaled, so each resize scales from the source again and does not
        // lose sharpness step by step.
        picture_ = picture;
        refresh();
    }

protected:
    void resizeEvent(QResizeEvent*) override { refresh(); }
    void mousePressEvent(QMouseEvent* event) override
    {
        pressed_ = true;
        panning_ = false;
        // Global coordinates are needed because the drag moves this very widget: a position
        // relative to it would shift with each move and distort the next step.
        lastY_ = event->globalPosition().y();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!pressed_)
            return;
        const double y = event->globalPosition().y();
        const double step = y - lastY_;
        lastY_ = y;
        using State = PDLCustomImagePicker::GestureState;
        // Each call passes the movement since the last event, not since the press. A pointer going
        // from y 300 to 312 and then 330 sends began with 12 and changed with 18, so the first
        // step already moves the picture.
        picker_->onPanToClosePreview(panning_ ? State::changed : State::began, step);
        panning_ = true;
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (!pressed_)
            return;
        // Cleared before the picker is called, because both calls below can end with this widget
        // hidden and queued for deletion.
        pressed_ = false;
        if (panning_)
            picker_->onPanToClosePreview(PDLCustomImagePicker::GestureState::ended, 0);
        else
            picker_->onTapOnDimmedView();
    }

private:
    void refresh()
    {
        // A null picture or an empty size shows an empty pixmap, so scaling runs only with
        // something to scale and somewhere to put it.
        setPixmap(picture_.isNull() || size().isEmpty()
                      ? QPixmap()
                      : QPixmap::fromImage(picture_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }

    PDLCustomImagePicker* picker_;
    QImage picture_;
    bool pressed_ = false;
    bool panning_ = false;
    double lastY_ = 0;
};

} // namespace photo_grid

namespace {

QPushButton* barButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; font-size: 16px; padding: 6px 10px; }"
                                         "QPushButton:pressed { color: #9a9a9a; }"));
    return button;
}

// Whether an asset carries depth: the index answers when it knows, the file otherwise.
bool assetCarriesDepth(const PhotoAsset& asset)
{
    // Used by the page scan on a global queue, so it touches no picker state. Reading the file is
    // the slow route, taken only for assets whose kind is unknown; a file that cannot be read
    // counts as carrying no depth.
    if (asset.kind != platform::PhotoAssetKind::unknown)
        return asset.kind == platform::PhotoAssetKind::depthEffect;
    const std::optional<QByteArray> data = photo_grid::readPhotoFile(PhotoLibrary::shared().filePath(asset));
    return data && photo_grid::carriesDepth(*data);
}

// Differs from QRect::contains at the far edges: a frame at x 0 with width 100 accepts x = 100,
// where QRect stops at 99. Two frames that touch therefore both contain their common edge.
bool frameContains(const QRect& frame, QPointF point)
{
    // Edges included, as a frame of points is.
    return point.x() >= frame.x() && point.x() <= frame.x() + frame.width() && point.y() >= frame.y() &&
           point.y() <= frame.y() + frame.height();
}

} // namespace

PDLCustomImagePicker::PDLCustomImagePicker(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PDLCustomImagePicker"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(18, 18, 20));
    setPalette(colours);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("topBar"));
    bar->setFixedHeight(52);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    cancelButton = barButton(QStringLiteral("Cancel"), bar);
    row->addWidget(cancelButton);
    row->addStretch(1);
    auto* title = new QLabel(QStringLiteral("Photos"), bar);
    title->setStyleSheet(QStringLiteral("QLabel { color: white; font-size: 17px; font-weight: 600; }"));
    row->addWidget(title);
    row->addStretch(1);
    depthCheckBox = new QCheckBox(QStringLiteral("Depth"), bar);
    depthCheckBox->setStyleSheet(QStringLiteral("QCheckBox { color: white; font-size: 15px; padding-right: 8px; }"));
    row->addWidget(depthCheckBox);
    epicPhotoButton = barButton(QStringLiteral("Samples"), bar);
    row->addWidget(epicPhotoButton);
    photoLibraryButton = barButton(QStringLiteral("Library"), bar);
    row->addWidget(photoLibraryButton);
    cameraButton = barButton(QStringLiteral("Camera"), bar);
    row->addWidget(cameraButton);
    nextButton = barButton(QStringLiteral("Done"), bar);
    row->addWidget(nextButton);
    column->addWidget(bar);

    progressView = new QProgressBar(this);
    // Progress is held in thousandths; setLoaderProgress converts to this range.
    progressView->setRange(0, 1000);
    progressView->setTextVisible(false);
    progressView->setFixedHeight(3);
    progressView->setStyleSheet(QStringLiteral("QProgressBar { background: #333; border: none; }"
                                               "QProgressBar::chunk { background: #0a84ff; }"));
    progressView->hide();
    column->addWidget(progressView);

    collectionView = new QScrollArea(this);
    collectionView->setFrameShape(QFrame::NoFrame);
    // The content is sized by layoutGrid from the number of cells. With automatic resizing the
    // scroll area would set that size itself.
    collectionView->setWidgetResizable(false);
    collectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The gaps between the thumbnails show the screen's dark backdrop.
    collectionView->viewport()->setPalette(colours);
    collectionView->viewport()->setAutoFillBackground(true);
    content_ = new photo_grid::ContentView(this);
    content_->setPalette(colours);
    content_->setAutoFillBackground(true);
    collectionView->setWidget(content_);
    // The width of the columns depends on the viewport, which can change without the picker being
    // resized, for instance when a scroll bar appears. The filter is how layoutGrid hears of it.
    collectionView->viewport()->installEventFilter(this);
    column->addWidget(collectionView, 1);

    // Kept out of the column layout so that it can cover the bar and the grid alike; resizeEvent
    // gives it the picker's full area.
    dimmed_ = new photo_grid::DimmedView(this, this);

    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelPressed(); });
    connect(nextButton, &QPushButton::clicked, this, [this] { donePressed(); });
    connect(photoLibraryButton, &QPushButton::clicked, this, [this] { onPhotoLibrary(); });
    connect(epicPhotoButton, &QPushButton::clicked, this, [this] { onEpicPhotos(); });
    connect(cameraButton, &QPushButton::clicked, this, [this] { showCamera(); });
    connect(depthCheckBox, &QCheckBox::toggled, this, [this](bool on) { showPhotosWithDepth(on); });
    // Fires on each change of the scroll position, not only when scrolling stops. The repeated
    // calls are cheap because `hasReachedEnd` and `scanning_` stop further loads.
    connect(collectionView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { scrollViewDidEndDecelerating(); });

    // Comes last because it sets the visibility of buttons and may start the first page, both of
    // which need the widgets made above. `delegate` is still null at this point; presentOver sets
    // it after construction.
    viewDidLoad();
}

PDLCustomImagePicker::~PDLCustomImagePicker() = default;

PDLCustomImagePicker* PDLCustomImagePicker::presentOver(QWidget* presenter, PDLCustomImagePickerDelegate* delegate)
{
    auto* picker = new PDLCustomImagePicker;
    picker->delegate = delegate;
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::fullScreen;
    options.animated = false;
    // Escape is routed through cancelPressed instead of a plain dismissal, so the delegate gets
    // its cancellation call exactly as it does from the Cancel button.
    options.userDismissible = false;
    QPointer<PDLCustomImagePicker> shown(picker);
    options.escapeAction = [shown] {
        if (shown)
            shown->cancelPressed();
    };
    platform::ui::Presenter::present(picker, presenter, options);
    return picker;
}

// Puts the paging state at its start and then lets the access status decide whether the first page
// is scanned, asked for or replaced by an alert. Runs once, from the constructor.
void PDLCustomImagePicker::viewDidLoad()
{
    hideNextButton = true;
    showOnlyPhotosWithGPS = false;
    showOnlyPhotosWithDepth = false;
    nextButton->setVisible(!hideNextButton);

    const QScreen* display = screen();
    // The item size is fixed here from the device idiom and the screen's width, with 1024 standing
    // in when the widget has no screen. Later resizes change the arrangement of the cells, not
    // this size.
    itemSize_ = photo_grid::itemSize(platform::ui::currentIdiom(), display ? display->size().width() : 1024);
    platform::debugLog(QString::asprintf("cell size: %f %f", itemSize_.width(), itemSize_.height()));

    assets.clear();
    lastNumber = 0;
    hasReachedEnd = false;

    PhotoLibrary& library = PhotoLibrary::shared();
    switch (library.authorizationStatus(platform::PhotoAccessLevel::readWrite)) {
    case platform::PhotoAuthorizationStatus::notDetermined: {
        QPointer<PDLCustomImagePicker> self(this);
        library.requestAuthorization(platform::PhotoAccessLevel::readWrite,
                                     [self](platform::PhotoAuthorizationStatus status) {
                                         // The answer is taken to the main queue before the picker
                                         // is checked or its paging state read. Nothing is loaded
                                         // if the picker has gone in the meantime, access was not
                                         // granted or the list is already complete.
                                         Dispatch::main([self, status] {
                                             if (self && status == platform::PhotoAuthorizationStatus::authorized &&
                                                 !self->hasReachedEnd)
                                                 self->loadPhotos();
                                         });
                                     });
        break;
    }
    case platform::PhotoAuthorizationStatus::authorized:
        loadPhotos();
        break;
    case platform::PhotoAuthorizationStatus::restricted:
    case platform::PhotoAuthorizationStatus::denied:
        photoRollAccessDisabled();
        break;
    case platform::PhotoAuthorizationStatus::limited:
        break;
    }

    // The samples button starts hidden; an owner that wants it calls enableEpicPhotos(true) after
    // construction.
    enableEpicPhotos(false);
}

void PDLCustomImagePicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as a restored window, and is not a new
    // appearance, so the state below survives it.
    if (event->spontaneous())
        return;
    // Every appearance starts with a fresh depth reader and single selection.
    pdlDepthData = std::make_unique<PDLDepthData>();
    // Values of `maxAssetSize` and `multiSelect` set before the picker is shown are overwritten
    // here. An owner that needs others has to set them after the show.
    maxAssetSize = 4096;
    multiSelect = false;
}

void PDLCustomImagePicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    dimmed_->setGeometry(rect());
    // An open preview is stretched to the new backdrop and put back in its middle. The stored
    // centre has to follow, or the next step of a drag would jump to the old position.
    if (preview_) {
        preview_->setGeometry(dimmed_->rect());
        previewCentre_ = QRectF(preview_->geometry()).center();
    }
    layoutGrid();
}

bool PDLCustomImagePicker::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only watches: the event still goes on to the scroll area. The wheel check is
    // posted to the main queue instead of running here, in the middle of event delivery.
    if (watched == collectionView->viewport()) {
        if (event->type() == QEvent::Resize)
            layoutGrid();
        // A wheel turned downwards at the end of a grid too short to scroll
        // still asks for the next page.
        if (event->type() == QEvent::Wheel && static_cast<QWheelEvent*>(event)->angleDelta().y() < 0)
            Dispatch::main([self = QPointer<PDLCustomImagePicker>(this)] {
                if (self)
                    self->scrollViewDidEndDecelerating();
            });
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* PDLCustomImagePicker::vDimmed() const { return dimmed_; }

// Null while no preview is open.
QLabel* PDLCustomImagePicker::ivPreview() const { return preview_; }

double PDLCustomImagePicker::dimmedAlpha() const { return dimmed_->alpha(); }

// Grid -----------------------------------------------------------------------------------

PDLPhotoPickerCell* PDLCustomImagePicker::cellForItem(int row) const
{
    return row >= 0 && row < cells_.size() ? cells_[row] : nullptr;
}

int PDLCustomImagePicker::rowAt(QPointF point) const
{
    // On an edge shared by two frames the lower row wins, since the search stops at the first
    // match. The point is in content coordinates, so the scroll position plays no part.
    for (int row = 0; row < cells_.size(); ++row)
        if (frameContains(cells_[row]->geometry(), point))
            return row;
    return -1;
}

// Makes `cells_` match `assets` row by row: missing cells are added, changed ones refilled,
// surplus ones deleted. Call it after each change to `assets`, because selection and preview use a
// cell's row as an index into that list.
void PDLCustomImagePicker::reloadData()
{
    // Thumbnails are requested in device pixels: an item of 100 by 100 on a display with ratio 2
    // asks for 200 by 200.
    const QSize pixels = (itemSize_ * devicePixelRatioF()).toSize();
    for (int row = 0; row < assets.size(); ++row) {
        // Rows are visited in ascending order, so a missing cell is always the next one to append
        // and `cells_[row]` below is valid.
        if (row == cells_.size()) {
            auto* cell = new PDLPhotoPickerCell(content_);
            cells_.append(cell);
        }
        PDLPhotoPickerCell* cell = cells_[row];
        // A cell keeps what it shows while its row holds the same photo.
        if (cell->asset() && cell->asset()->identifier == assets[row].identifier)
            continue;
        cell->clearAsset();
        cell->prepareForReuse();
        cell->setAsset(assets[row], pixels);
        cell->show();
    }
    // Cells belong to `content_` as children, but deleting them here also removes them from the
    // list. After resetPhotos the list is empty and every cell goes.
    while (cells_.size() > assets.size())
        delete cells_.takeLast();
    layoutGrid();
}

void PDLCustomImagePicker::layoutGrid()
{
    // Measured on the viewport, which excludes the scroll bar. Content height and frames must come
    // from the same width, or the last rows could fall outside the scrollable area.
    const int width = collectionView->viewport()->width();
    content_->resize(width, photo_grid::contentHeight(int(cells_.size()), width, itemSize_));
    for (int row = 0; row < cells_.size(); ++row)
        cells_[row]->setGeometry(photo_grid::itemFrame(row, width, itemSize_));
}

void PDLCustomImagePicker::didSelectItem(int row)
{
    // Taps do nothing in multi-selection. The range check also covers a row that no longer exists
    // in the list.
    if (multiSelect || row < 0 || row >= assets.size())
        return;
    returnAsset(assets[row]);
}

void PDLCustomImagePicker::scrollViewDidEndDecelerating()
{
    const QScrollBar* bar = collectionView->verticalScrollBar();
    // Compares the scroll offset and visible height with the content height that layoutGrid last
    // set, so the grid must be laid out before this answer means anything.
    if (photo_grid::reachedEnd(bar->value(), collectionView->viewport()->height(), content_->height()) &&
        !hasReachedEnd)
        loadPhotos();
}

// Paging ---------------------------------------------------------------------------------

void PDLCustomImagePicker::loadPhotos()
{
    // A second pass from the same position would list its page twice.
    if (scanning_)
        return;
    scanning_ = true;
    // Position, filter and generation are copied on the main thread, because the scan runs
    // elsewhere while the members may change. The generation returns with the page and tells
    // pageScanned which list it was meant for.
    const quint64 generation = generation_;
    const int from = lastNumber;
    const photo_grid::PageFilter filter{showOnlyPhotosWithGPS, showOnlyPhotosWithDepth};
    QPointer<PDLCustomImagePicker> self(this);
    Dispatch::main([self] {
        if (self)
            RNActivityView::showActivityView(self);
    });
    // The album is read afresh for each page. Its full size travels back with the page, as
    // pageScanned needs it to tell whether the list is complete.
    Dispatch::global([self, generation, from, filter] {
        const QList<PhotoAsset> album = photo_grid::pictureAlbum(PhotoLibrary::shared().assets());
        const photo_grid::Page page = photo_grid::scanPage(album, from, filter, assetCarriesDepth);
        const int count = int(album.size());
        Dispatch::main([self, generation, page, count] {
            if (self)
                self->pageScanned(generation, page, count);
        });
    });
    // Queued right behind the start of the scan, not its end.
    Dispatch::main([self] {
        if (self)
            RNActivityView::hideActivityView(self);
    });
}

void PDLCustomImagePicker::pageScanned(quint64 generation, const photo_grid::Page& page, int albumCount)
{
    // The page of a pass that a restart interrupted belongs to the old list.
    if (generation != generation_)
        return;
    // Cleared only after the generation check: a late page from an interrupted pass must not mark
    // the newer scan as finished.
    scanning_ = false;
    assets.append(page.accepted);
    lastNumber = page.lastNumber;
    // A list of 100 against an album of 250 stays open for more; an empty album is complete at
    // once, since 0 >= 0.
    hasReachedEnd = assets.size() >= albumCount;
    reloadData();
}

// Empties the list without loading anew; the caller follows with loadPhotos. A scan under way is
// not stopped but outdated: it started with generation 0, say, the list is now at 1, and its page
// is dropped on arrival. Clearing `scanning_` lets the next scan start without waiting for it.
void PDLCustomImagePicker::resetPhotos()
{
    assets.clear();
    lastNumber = 0;
    hasReachedEnd = false;
    ++generation_;
    scanning_ = false;
    reloadData();
}

// Choosing -------------------------------------------------------------------------------

std::optional<QVariantMap> PDLCustomImagePicker::metadataFromImageData(const QByteArray& data)
{
    // A reader of its own leaves the picker's `pdlDepthData` untouched and lets the method be
    // static.
    PDLDepthData reader;
    return reader.metadataFromImageData(data);
}

void PDLCustomImagePicker::returnAsset(const std::optional<PhotoAsset>& asset)
{
    if (!asset) {
        platform::platformLog(QStringLiteral("asset is nil"));
        return;
    }
    // One photo per picker: a second choice while the first loads is ignored.
    if (choosing_ || closing_)
        return;
    // Set before any work is queued, so a second tap is turned away at once. deliverChosenPhoto
    // clears it, whether or not the load succeeded.
    choosing_ = true;
    QPointer<PDLCustomImagePicker> self(this);
    Dispatch::main([self] {
        if (self)
            self->showProgressView();
    });
    // Path and size limit are taken on the main thread; the loading block uses these copies and no
    // member of the picker.
    const QString path = PhotoLibrary::shared().filePath(*asset);
    const float maxSide = maxAssetSize;
    Dispatch::global([self, path, maxSide] {
        const photo_grid::ChosenPhoto chosen = photo_grid::loadChosenPhoto(path, maxSide);
        Dispatch::main([self, chosen] {
            if (self)
                self->deliverChosenPhoto(chosen);
        });
    });
}

void PDLCustomImagePicker::deliverChosenPhoto(const photo_grid::ChosenPhoto& chosen)
{
    choosing_ = false;
    // Cancel can be pressed while the photo loads. The result is then dropped, so the owner hears
    // of the cancellation and not of a photo as well.
    if (closing_)
        return;
    if (chosen.image.isNull()) {
        // A null image means the load failed. The screen beneath is looked up before closePicker,
        // while the picker is still presented; without one the picker itself is used, and the
        // alert is skipped if that widget has gone by the time the block runs.
        hideProgressView();
        // Said over the screen beneath, since the picker goes.
        QPointer<QWidget> beneath = platform::ui::Presenter::presentingScreen(this);
        if (!beneath)
            beneath = this;
        closePicker();
        Dispatch::main([beneath] {
            if (!beneath)
                return;
            auto* alert = new platform::ui::ActionSheet(
                QStringLiteral("Cannot Load Photo"),
                QStringLiteral("Try changing Settings->Photos to 'Download and Keep Originals'."),
                platform::ui::ActionSheet::Style::alert);
            alert->addAction(QStringLiteral("OK"), platform::ui::ActionSheet::ActionStyle::cancel);
            alert->present(beneath);
        });
        return;
    }
    // The delegate is called while the picker is still up, and closing follows. Without a delegate
    // the photo goes nowhere and the picker closes all the same.
    if (delegate) {
        if (chosen.depthMap.isNull()) {
            delegate->singleImageSelected(chosen.image, chosen.metadata, true);
        } else {
            // The picker's depth reader is released before the depth photo is handed over;
            // showEvent makes a new one at the next appearance.
            pdlDepthData.reset();
            delegate->setNewImage(chosen.image, chosen.depthMap, chosen.focusPoint, chosen.focusDepth, QImage());
        }
    }
    hideProgressView();
    closePicker();
}

void PDLCustomImagePicker::returnImages()
{
    // Nothing fills the multi-selection; the picker just closes.
    closePicker();
}

void PDLCustomImagePicker::closePicker()
{
    if (closing_)
        return;
    // Set for good: nothing sets it back, so a picker is dismissed once and cannot be used again.
    // The other handlers test it to ignore input that arrives during the dismissal.
    closing_ = true;
    platform::ui::Presenter::dismiss(this, false);
}

// Controls and alerts ---------------------------------------------------------------------

void PDLCustomImagePicker::enableEpicPhotos(bool enabled) { epicPhotoButton->setVisible(enabled); }

void PDLCustomImagePicker::photoRollAccessDisabled()
{
    // viewDidLoad can call this from the constructor, before presentOver has put the picker on
    // screen. Posting the alert lets that finish first.
    QPointer<PDLCustomImagePicker> self(this);
    Dispatch::main([self] {
        if (!self)
            return;
        auto* alert = new platform::ui::ActionSheet(QStringLiteral("Photo Access Disabled"),
                                                    QStringLiteral("Can't access Your Photos. Tap Settings to allow "
                                                                   "access to Photos"),
                                                    platform::ui::ActionSheet::Style::alert);
        alert->addAction(QStringLiteral("Dismiss"), platform::ui::ActionSheet::ActionStyle::cancel);
        // The desktop has no settings page of the program's own to open.
        alert->addAction(QStringLiteral("Settings"), platform::ui::ActionSheet::ActionStyle::defaultStyle, [] {
            platform::platformLog(QStringLiteral("Photo access is given in the system's privacy settings"));
        });
        alert->present(self);
    });
}

void PDLCustomImagePicker::displayErrorOnMainQueue(const QString& title, const QString& message)
{
    QPointer<PDLCustomImagePicker> self(this);
    Dispatch::main([self, title, message] {
        if (!self)
            return;
        auto* alert = new platform::ui::ActionSheet(title, message, platform::ui::ActionSheet::Style::alert);
        alert->addAction(QStringLiteral("Dismiss"), platform::ui::ActionSheet::ActionStyle::cancel);
        alert->present(self);
    });
}

void PDLCustomImagePicker::showProgressView()
{
    progressView->setValue(0);
    progressView->show();
}

void PDLCustomImagePicker::hideProgressView() { progressView->hide(); }

void PDLCustomImagePicker::setLoaderProgress(double progress)
{
    // 0.4567 becomes 457 of 1000; values outside 0 to 1 stop at the ends, so 1.3 gives 1000.
    progressView->setValue(int(std::lround(std::clamp(progress, 0.0, 1.0) * 1000)));
}

// Preview --------------------------------------------------------------------------------

void PDLCustomImagePicker::showPreview(int row)
{
    if (row < 0 || row >= assets.size())
        return;
    // Expects no preview to be open, which onLongTapForPreview checks. The preview is a child of
    // the backdrop, so raising the backdrop lifts both above the grid, and the backdrop's opacity
    // fades both together.
    dimmed_->raise();
    preview_ = new photo_grid::PreviewView(this, dimmed_);
    preview_->setGeometry(dimmed_->rect());
    // A file that cannot be read gives an empty preview over the backdrop, which closes like any
    // other.
    const std::optional<QByteArray> data = photo_grid::readPhotoFile(PhotoLibrary::shared().filePath(assets[row]));
    static_cast<photo_grid::PreviewView*>(preview_.data())->setPicture(data ? photo_grid::fittedPicture(*data, 1000)
                                                                            : QImage());
    preview_->show();
    previewCentre_ = QRectF(preview_->geometry()).center();
    // This makes the whole preview appear: until the backdrop is visible, its child stays hidden
    // despite the show() above.
    dimmed_->setAlpha(1);
}

void PDLCustomImagePicker::hidePreview()
{
    if (preview_) {
        // Possibly called from the preview's own mouse handler.
        preview_->hide();
        // Deletion waits for the event loop, while the pointer is cleared at once, so a new
        // preview can be opened without waiting for the old widget to go.
        preview_->deleteLater();
        preview_ = nullptr;
    }
    dimmed_->setAlpha(0);
}

// Actions --------------------------------------------------------------------------------

void PDLCustomImagePicker::cancelPressed()
{
    if (closing_)
        return;
    closing_ = true;
    // The delegate is copied out because the callback runs on dismissal and must not depend on the
    // picker still existing. Closing goes through its own call here, as closePicker reports
    // nothing to the owner.
    PDLCustomImagePickerDelegate* owner = delegate;
    platform::ui::Presenter::dismiss(this, false, [owner] {
        if (owner)
            owner->imageSelectionCancelled();
    });
}

void PDLCustomImagePicker::donePressed()
{
    if (!highLightThese.isEmpty())
        returnImages();
    else
        platform::platformLog(QStringLiteral("Please Select One"));
}

void PDLCustomImagePicker::onPhotoLibrary()
{
    // Only one library picker at a time. `libraryPicker_` is a QPointer and turns null when that
    // widget is destroyed, so nothing has to reset it.
    if (libraryPicker_)
        return;
    auto* picker = new platform::ui::PhotoLibraryGrid;
    picker->setConfiguration({platform::ui::PhotoPickerConfiguration::Filter::images, 1});
    libraryPicker_ = picker;
    QPointer<PDLCustomImagePicker> self(this);
    connect(picker, &platform::ui::PhotoLibraryGrid::finishedPicking, this,
            [self, picker](const QList<platform::ui::PhotoPickerResult>& results) {
                // An empty result means nothing was chosen: only the library picker goes and the
                // grid stays usable.
                if (results.isEmpty()) {
                    platform::ui::Presenter::dismiss(picker, true);
                    return;
                }
                // The path is copied before the library picker is dismissed, and the photo is
                // handled in the completion, so this picker does not start to close while the
                // other still lies over it.
                const QString path = results.first().path();
                platform::ui::Presenter::dismiss(picker, false, [self, path] {
                    if (self)
                        self->libraryPicked(path);
                });
            });
    platform::ui::PresentationOptions options;
    options.animated = false;
    if (platform::ui::currentIdiom() == platform::ui::DeviceIdiom::phone) {
        options.style = platform::ui::PresentationStyle::fullScreen;
    } else {
        // A popover three quarters of this screen's size, hanging from its
        // centre without an arrow.
        options.style = platform::ui::PresentationStyle::popover;
        // On a screen of 1000 by 800 the popover asks for 750 by 600; fractions are cut off.
        options.preferredContentSize = QSize(int(0.75 * width()), int(0.75 * height()));
        options.sourceRect = QRect(mapTo(window(), rect().center()), QSize(0, 0));
    }
    platform::ui::Presenter::present(picker, this, options);
}

void PDLCustomImagePicker::libraryPicked(const QString& path)
{
    // The library picker answers with a path, while returnAsset needs an asset, so the path is
    // matched against the library. An empty path matches nothing, and without a match returnAsset
    // only logs and the grid stays open.
    std::optional<PhotoAsset> picked;
    PhotoLibrary& library = PhotoLibrary::shared();
    for (const PhotoAsset& asset : library.assets())
        if (!path.isEmpty() && library.filePath(asset) == path) {
            picked = asset;
            break;
        }
    returnAsset(picked);
}

// The picker is both the screen beneath the samples and their delegate; the choice returns through
// samplePhoto.
void PDLCustomImagePicker::onEpicPhotos() { SamplePhotosView::presentOver(this, this); }

void PDLCustomImagePicker::showPhotosWithDepth(bool on)
{
    // The order matters: loadPhotos copies the flag into its filter, so it must be set first, and
    // resetPhotos must clear `scanning_`, or a scan under way would make loadPhotos return without
    // starting.
    showOnlyPhotosWithDepth = on;
    resetPhotos();
    loadPhotos();
}

void PDLCustomImagePicker::onLongTapForPreview(GestureState state, QPointF location)
{
    if (preview_ || state != GestureState::began)
        return;
    const int top = collectionView->verticalScrollBar()->value();
    // The part of the content now on screen, in content coordinates: scrolled to 600 with a
    // viewport 500 high, it covers y 600 to 1100. Cells outside it are passed over.
    const QRect visible(0, top, content_->width(), collectionView->viewport()->height());
    for (int row = 0; row < cells_.size(); ++row) {
        const QRect frame = cells_[row]->geometry();
        if (frame.intersects(visible) && frameContains(frame, location)) {
            showPreview(row);
            return;
        }
    }
}

void PDLCustomImagePicker::onTapOnDimmedView()
{
    // Reached from a click on the backdrop and from a click on the preview without a drag. The
    // backdrop is hidden even if no preview is left.
    dimmed_->setAlpha(0);
    if (preview_)
        hidePreview();
}

void PDLCustomImagePicker::onPanToClosePreview(GestureState state, double translationY)
{
    if (!preview_)
        return;
    const double viewHeight = height();
    const double dimmedCentreY = QRectF(dimmed_->geometry()).center().y();
    auto place = [this] {
        // move() takes whole pixels for the top left corner, while `previewCentre_` keeps the
        // fractions, so rounding does not add up over a drag. A centre at y 300.4 and a height of
        // 400 place the top at 100.
        const QSizeF size = preview_->size();
        preview_->move(int(std::lround(previewCentre_.x() - size.width() / 2)),
                       int(std::lround(previewCentre_.y() - size.height() / 2)));
    };
    if (state == GestureState::began || state == GestureState::changed) {
        // The steps are added up in the stored centre, and the alpha follows from that centre and
        // the backdrop's, not from the step itself.
        previewCentre_.ry() += translationY;
        place();
        dimmed_->setAlpha(photo_grid::previewAlpha(previewCentre_.y(), dimmedCentreY, viewHeight));
        return;
    }
    // Any state other than began or changed ends the drag. The alpha left by the last move
    // decides: either the preview returns to the middle at full alpha, or it is thrown out and
    // closed.
    if (photo_grid::snapsBack(dimmed_->alpha())) {
        dimmed_->setAlpha(1);
        previewCentre_ = QRectF(dimmed_->rect()).center();
        place();
        return;
    }
    previewCentre_.setY(photo_grid::thrownCentreY(previewCentre_.y(), dimmedCentreY, viewHeight));
    place();
    // Gone once the 0.2 s throw is over.
    QPointer<PDLCustomImagePicker> self(this);
    // The preview stays open until then, which keeps a long press from opening another. If a tap
    // has closed it earlier, hidePreview finds none and only sets the alpha to 0 again.
    Dispatch::mainAfter(0.2, [self] {
        if (self)
            self->hidePreview();
    });
}

// Answers of other screens -----------------------------------------------------------------

void PDLCustomImagePicker::samplePhoto(const QImage& photo, const QImage& depthMap)
{
    if (closing_)
        return;
    if (delegate) {
        // A sample comes with no focus data, so one with a depth map is delivered with a fixed
        // focus point in the middle and a fixed focus depth. One without takes the same route as
        // an ordinary photo.
        if (!depthMap.isNull())
            delegate->setNewImage(photo, depthMap, QPointF(0.5, 0.5), 0.1f, QImage());
        else
            delegate->singleImageSelected(photo, QVariantMap(), true);
    }
    closePicker();
}

// The only answer of the camera screen that the picker overrides; skip and cancel keep their empty
// defaults and change nothing here.
void PDLCustomImagePicker::didFinishPickingImage(const QImage& image, const QVariantMap&)
{
    // Done on the camera screen before a picture was taken hands over nothing.
    if (delegate && !image.isNull())
        delegate->singleImageSelected(image, QVariantMap(), true);
}

// The camera screen's one way in: it reports its picture back here, and the
// picker stays open under it.
void PDLCustomImagePicker::showCamera()
{
    platform::platformLog(QStringLiteral("Camera Selected"));
    // No camera screen is opened over a picker that is already being dismissed.
    if (!closing_)
        PDLYCameraViewController::presentOver(this, this, cameraSource);
}
