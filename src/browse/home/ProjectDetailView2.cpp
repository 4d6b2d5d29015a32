#include "browse/home/ProjectDetailView2.h"

#include "ai/image/KestruneUser.h"
#include "browse/home/ProjectOpening.h"
#include "common/ImageHelpers.h"
#include "model/OEImageProperties.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"
#include "platform/media/VideoFrameImages.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ShareSheet.h"
#include "platform/ui/SystemSymbol.h"
#include "platform/ui/VideoSurface.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "storage/PDLMetadata.h"
#include "widgets/controls/ZoomableModifier.h"
#include "widgets/controls/PagerChrome.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>


namespace {

constexpr double imageBlurRadius = 30;
constexpr int promptPadding = 16;

QString outlinedButtonStyle(const QString& colour)
{
    return QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid rgba(128,128,128,153);"
                          " border-radius: 20px; padding: 0 12px; }"
                          "QPushButton:hover { background: rgba(255,255,255,20); }")
        .arg(colour);
}

} // namespace

// The photo, fitted with its aspect ratio kept, padded 4 points (38 on top),
// moved by the drag offset, scaled by the fade amount, and blurred while a
// project loads.
class ProjectDetailView2::ImageView : public QWidget {
public:
    explicit ImageView(ProjectDetailView2& pager) : pager_(pager)
    {
        setObjectName(QStringLiteral("pagerImage"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    // The picture drawn now (for tests): blurred while loading.
    const QImage& shownPicture()
    {
        if (!pager_.isLoading)
            return pager_.image;
        if (blurredKey_ != pager_.image.cacheKey()) {
            blurredKey_ = pager_.image.cacheKey();
            blurred_ = pager_.image.isNull() ? QImage() : blurredPicture(pager_.image);
        }
        return blurred_;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QImage& picture = shownPicture();
        if (picture.isNull())
            return;
        const QRectF area = QRectF(rect()).adjusted(4, 38, -4, -4);
        if (area.isEmpty())
            return;
        QSizeF size = QSizeF(picture.size()).scaled(area.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(area.center() + QPointF(pager_.dragX, pager_.dragY));
        const double scale = 0.5 + 0.5 * pager_.opacityAmount;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(target.center());
        painter.scale(scale, scale);
        painter.translate(-target.center());
        painter.drawImage(target, picture);
    }

private:
    // Blurs a copy whose longer side is about 600 pixels, with the radius
    // scaled alike, so a large photo blurs at once.
    static QImage blurredPicture(const QImage& picture)
    {
        const int longer = std::max(picture.width(), picture.height());
        const double factor = longer > 600 ? 600.0 / longer : 1.0;
        const QImage small = factor < 1 ? picture.scaled(picture.size() * factor, Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation)
                                        : picture;
        return blurred(small, imageBlurRadius * factor);
    }

    ProjectDetailView2& pager_;
    qint64 blurredKey_ = 0;
    QImage blurred_;
};

ProjectDetailView2::ProjectDetailView2(Action onRecreate, Action onEditProject, Action onCreateVideo,
                                       Action onUpscale, PresentedBinding isPresented,
                                       DocumentStore& documentStore, QWidget* parent)
    : QWidget(parent), onRecreate(std::move(onRecreate)), onEditProject(std::move(onEditProject)),
      onCreateVideo(std::move(onCreateVideo)), onUpscale(std::move(onUpscale)),
      isPresented(std::move(isPresented)), documentStore(documentStore),
      tablet_(platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad)
{
    setObjectName(QStringLiteral("ProjectDetailView2"));
    fontSize = tablet_ ? 16 : 14;
    fontSize2 = tablet_ ? 18 : 14;
    build();
    connect(&documentStore, &DocumentStore::documentsChanged, this, &ProjectDetailView2::updateNeighbours);
    updateMedia();
    updatePrompt();
}

ProjectDetailView2::~ProjectDetailView2()
{
    if (player_)
        player_->stop();
}

void ProjectDetailView2::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header band: share and close on the right, the title centred over it.
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pagerHeader"));
    header->setAutoFillBackground(true);
    QPalette black = header->palette();
    black.setColor(QPalette::Window, Qt::black);
    header->setPalette(black);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 8 + (tablet_ ? 40 : 0), 0, 8);
    headerRow->setSpacing(0);
    const int trailing = tablet_ ? 50 : 16;
    auto* title = new QLabel(QStringLiteral("ORVINE ART"), header);
    title->setObjectName(QStringLiteral("pagerTitle"));
    title->setFont(platform::ui::fontNamed(QStringLiteral("Nebula"), 13));
    title->setStyleSheet(QStringLiteral("color: rgba(255,255,255,102);"));
    title->setAlignment(Qt::AlignCenter);
    share_ = pager_chrome::symbolButton(QStringLiteral("square.and.arrow.up"), 22, QColor(255, 255, 255, 153), header);
    share_->setObjectName(QStringLiteral("pagerShare"));
    close_ = pager_chrome::symbolButton(QStringLiteral("xmark"), 22, QColor(255, 255, 255, 153), header);
    close_->setObjectName(QStringLiteral("pagerClose"));
    close_->setAccessibleName(QStringLiteral("Close"));
    close_->setToolTip(close_->accessibleName());
    // The title sits in the middle of the band whatever the buttons take.
    const int buttonsWidth = 2 * (22 + 8 + trailing);
    headerRow->addSpacing(buttonsWidth);
    headerRow->addWidget(title, 1);
    headerRow->addWidget(share_);
    headerRow->addSpacing(trailing);
    headerRow->addWidget(close_);
    headerRow->addSpacing(trailing);
    column->addWidget(header);

    // The media: the zoomable photo or the video with its controls.
    imageView_ = new ImageView(*this);
    zoom_ = zoomable(imageView_, 1, 3);
    zoom_->setParent(this);
    zoom_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(zoom_, 1);

    damagedNote_ = new QLabel(project_opening::unopenableTitle(), this);
    damagedNote_->setObjectName(QStringLiteral("pagerDamaged"));
    damagedNote_->setAlignment(Qt::AlignCenter);
    damagedNote_->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), fontSize2));
    damagedNote_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,178);"));
    damagedNote_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    damagedNote_->hide();
    column->addWidget(damagedNote_, 1);

    videoPanel_ = new QWidget(this);
    videoPanel_->setObjectName(QStringLiteral("pagerVideo"));
    auto* videoColumn = new QVBoxLayout(videoPanel_);
    videoColumn->setContentsMargins(4, 38, 4, 4);
    videoColumn->setSpacing(6);
    column->addWidget(videoPanel_, 1);



    // Arrows.
    column->addLayout(pager_chrome::arrowRow(this, left_, right_));

    // Prompt box.
    QHBoxLayout* promptRow = nullptr;
    promptBox_ = pager_chrome::promptBox(this, fontSize2, promptPadding, promptRow);
    promptBox_->installEventFilter(this);
    column->addLayout(promptRow);

    // Action row: Get Last Frame for a video, Edit (in a sideways scrolling
    // row) for a picture.
    const QFont labelFont = platform::ui::fontNamed(QStringLiteral("Avenir-Light"), fontSize);
    lastFrame_ = new QPushButton(platform::ui::systemSymbol(QStringLiteral("film"), QColor(10, 132, 255)),
                                 QStringLiteral("Get Last Frame"), this);
    lastFrame_->setObjectName(QStringLiteral("pagerLastFrame"));
    lastFrame_->setFixedSize(250, 40);
    lastFrame_->setFont(labelFont);
    lastFrame_->setStyleSheet(outlinedButtonStyle(QStringLiteral("#0a84ff")));
    lastFrame_->setCursor(Qt::PointingHandCursor);
    auto* lastFrameRow = new QHBoxLayout;
    lastFrameRow->setContentsMargins(4, 4, 4, 4);
    lastFrameRow->addStretch(1);
    lastFrameRow->addWidget(lastFrame_);
    lastFrameRow->addStretch(1);
    column->addLayout(lastFrameRow);

    editRow_ = new QScrollArea(this);
    editRow_->setObjectName(QStringLiteral("pagerEditRow"));
    editRow_->setFrameShape(QFrame::NoFrame);
    editRow_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editRow_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editRow_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* editContent = new QWidget;
    auto* editLine = new QHBoxLayout(editContent);
    editLine->setContentsMargins(10, 10, 10, 10);
    edit_ = new QPushButton(platform::ui::systemSymbol(QStringLiteral("square.and.pencil"), Qt::white),
                            QStringLiteral("Edit"), editContent);
    edit_->setObjectName(QStringLiteral("pagerEdit"));
    edit_->setFixedSize(150, 40);
    edit_->setFont(labelFont);
    edit_->setStyleSheet(outlinedButtonStyle(QStringLiteral("white")));
    edit_->setCursor(Qt::PointingHandCursor);
    editLine->addStretch(1);
    editLine->addWidget(edit_);
    // The generative actions on the shown picture and its prompt.
    const auto addAction = [&](QPushButton*& button, const QString& symbol, const QString& title, int width) {
        button = new QPushButton(platform::ui::systemSymbol(symbol, Qt::white), title, editContent);
        button->setFixedSize(width, 40);
        button->setFont(labelFont);
        button->setStyleSheet(outlinedButtonStyle(QStringLiteral("white")));
        button->setCursor(Qt::PointingHandCursor);
        editLine->addWidget(button);
    };
    addAction(recreate_, QStringLiteral("arrow.clockwise"), QStringLiteral("Recreate"), 150);
    addAction(upscale_, QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("Upscale"), 150);
    addAction(createVideo_, QStringLiteral("film"), QStringLiteral("Create Video"), 180);
    editLine->addStretch(1);
    editRow_->setWidget(editContent);
    editRow_->setWidgetResizable(true);
    editRow_->setFixedHeight(40 + 8 + 20 + 4);
    column->addWidget(editRow_);

    connect(left_, &QToolButton::clicked, this, &ProjectDetailView2::showPrevious);
    connect(right_, &QToolButton::clicked, this, &ProjectDetailView2::showNext);
    connect(share_, &QToolButton::clicked, this, &ProjectDetailView2::share);
    connect(close_, &QToolButton::clicked, this, &ProjectDetailView2::close);
    connect(edit_, &QPushButton::clicked, this, &ProjectDetailView2::edit);
    connect(lastFrame_, &QPushButton::clicked, this, &ProjectDetailView2::getLastFrame);
    connect(recreate_, &QPushButton::clicked, this, &ProjectDetailView2::recreate);
    connect(upscale_, &QPushButton::clicked, this, &ProjectDetailView2::upscale);
    connect(createVideo_, &QPushButton::clicked, this, &ProjectDetailView2::createVideo);
}

void ProjectDetailView2::ensurePlayer()
{
    if (player_)
        return;
    // Made with the first video shown, so a pager of pictures never starts
    // the media backend.
    player_ = new QMediaPlayer(this);
    // Sound only while the machine has an output; muted otherwise.
    platform::ui::attachAudioWhenPresent(player_);
    auto* videoColumn = static_cast<QVBoxLayout*>(videoPanel_->layout());
    // Drawn into the pager rather than into a native child window, so the
    // alert and the share popover open over the video.
    videoSurface_ = new platform::ui::VideoSurface(videoPanel_);
    videoSurface_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    videoColumn->addWidget(videoSurface_, 1);
    auto* controls = new QHBoxLayout;
    play_ = pager_chrome::symbolButton(QStringLiteral("play.fill"), 22, Qt::white, videoPanel_);
    play_->setObjectName(QStringLiteral("pagerPlay"));
    slider_ = new QSlider(Qt::Horizontal, videoPanel_);
    slider_->setObjectName(QStringLiteral("pagerPosition"));
    controls->addWidget(play_);
    controls->addWidget(slider_, 1);
    videoColumn->addLayout(controls);
    player_->setVideoSink(videoSurface_->videoSink());

    connect(play_, &QToolButton::clicked, this, [this] {
        if (player_->playbackState() == QMediaPlayer::PlayingState)
            player_->pause();
        else
            player_->play();
    });
    connect(player_, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        play_->setIcon(platform::ui::systemSymbol(
            state == QMediaPlayer::PlayingState ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), Qt::white));
    });
    connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        slider_->setRange(0, int(std::min<qint64>(duration, std::numeric_limits<int>::max())));
    });
    connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        if (!slider_->isSliderDown())
            slider_->setValue(int(std::min<qint64>(position, std::numeric_limits<int>::max())));
    });
    connect(slider_, &QSlider::sliderMoved, player_, [this](int position) { player_->setPosition(position); });
}

void ProjectDetailView2::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (loadedOnce_)
        return;
    loadedOnce_ = true;
    const DocumentRow& selected = documentStore.selectedDocument();
    if (selected && !selected->fileURL().isEmpty())
        loadProject(selected->fileURL());
}

void ProjectDetailView2::hideEvent(QHideEvent* event)
{
    pauseVideo();
    QWidget::hideEvent(event);
}

void ProjectDetailView2::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A page without a photo (a damaged package, or before the first load)
    // is dark, never see-through to the grid below.
    if (backdrop_.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.setOpacity(opacityAmount);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), backdrop_);
}

bool ProjectDetailView2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == promptBox_) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            togglePrompt();
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            QMenu menu(this);
            menu.addAction(platform::ui::systemSymbol(QStringLiteral("doc.on.doc"), Qt::white), QStringLiteral("Copy"),
                           this, &ProjectDetailView2::copyPrompt);
            menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        if (event->type() == QEvent::Resize)
            updatePrompt();
    }
    return QWidget::eventFilter(watched, event);
}

void ProjectDetailView2::loadProject(const QString& fileURL)
{
    isLoading = true;
    imageView_->update();
    const int generation = ++loadGeneration_;
    QPointer<ProjectDetailView2> self(this);
    platform::Dispatch::global([self, fileURL, generation] {
        PDLDocument document(fileURL);
        std::shared_ptr<PDLData> data;
        std::shared_ptr<PDLMetadata> metadata;
        if (document.open()) {
            data = document.data();
            metadata = document.metadata();
        }
        document.close();
        QImage photo = data ? data->photo : QImage();
        std::optional<QString> loadedPrompt;
        bool undecodable = false;
        if (data && data->ipData) {
            QString error;
            if (const std::optional<OEImageProperties> properties = OEImageProperties::fromBinaryPlist(*data->ipData, &error))
                loadedPrompt = properties->prompt;
            else
                undecodable = true; // logged on the main queue
        }
        const QString videoFilename = metadata ? metadata->videoFilename : QString();
        // What the editor could open: a package whose data holds a photo.
        const bool readable = data && !photo.isNull();
        platform::Dispatch::main([self, fileURL, generation, photo, loadedPrompt, undecodable, videoFilename,
                                  readable] {
            if (undecodable)
                platform::debugLog(QStringLiteral("loadProject - Error decoding image properties data"));
            // A later load wins, whatever order the packages come back in.
            if (!self || self->loadGeneration_ != generation)
                return;
            self->applyLoad(fileURL, photo, loadedPrompt, videoFilename, readable);
        });
    });
}

void ProjectDetailView2::applyLoad(const QString& fileURL, const QImage& photo,
                                   const std::optional<QString>& loadedPrompt, const QString& videoFilename,
                                   bool readable)
{
    shownFileURL_ = fileURL;
    damaged_ = !readable;
    // A package without a photo shows an empty picture, never the previous one.
    image = photo;
    backdrop_ = dimmedBackdrop(photo);
    // Without readable image properties there is no prompt to show.
    prompt = loadedPrompt.value_or(QString());
    expandPrompt = photo.width() <= 0 || photo.height() <= 0
                   || float(double(photo.width()) / double(photo.height())) >= 1.0f;
    updateNeighbours();
    isLoading = false;

    videoURL.reset();
    if (readable && !videoFilename.isEmpty()) {
        const QString documents = platform::Services::current().folders().documents();
        if (documents.isEmpty()) {
            platform::debugLog(QStringLiteral("Error: Unable to access documents directory."));
        } else {
            // Only a regular file directly inside Documents is played.
            const QString name = platform::plainFileName(videoFilename);
            const QFileInfo file(documents + QLatin1Char('/') + name);
            if (!name.isEmpty() && file.isFile() && !file.isSymLink())
                videoURL = QUrl::fromLocalFile(file.absoluteFilePath());
            else
                platform::debugLog(QStringLiteral("loadProject - no video file named ") + name);
        }
    }
    updateMedia();
    updatePrompt();
    if (videoURL)
        startVideo();
    update();
    imageView_->update();
}

void ProjectDetailView2::updateNeighbours()
{
    // The row of the shown package, found again after a refresh of the list.
    DocumentRow row = shownFileURL_.isEmpty() ? nullptr : documentStore.documentWithFileURL(shownFileURL_);
    if (!row)
        row = documentStore.selectedDocument();
    if (!row || !documentStore.documents().contains(row)) {
        prevDocument.reset();
        nextDocument.reset();
        return;
    }
    prevDocument = documentStore.previousDocument(row->i());
    nextDocument = documentStore.nextDocument(row->i());
}

void ProjectDetailView2::updateMedia()
{
    const bool video = isVideoProject();
    if (!video)
        pauseVideo();
    zoom_->setVisible(!video && !damaged_);
    damagedNote_->setVisible(!video && damaged_);
    videoPanel_->setVisible(video);
    lastFrame_->setVisible(video);
    editRow_->setVisible(!video);
    edit_->setEnabled(!damaged_);
}

void ProjectDetailView2::updatePrompt()
{
    promptBox_->setVisible(!prompt.isEmpty());
    if (prompt.isEmpty())
        return;
    const QFontMetrics metrics(promptBox_->font());
    if (expandPrompt) {
        promptBox_->setWordWrap(true);
        promptBox_->setText(prompt);
        promptBox_->setMaximumHeight(20 * metrics.lineSpacing() + 2 * promptPadding);
    } else {
        promptBox_->setWordWrap(false);
        const int available = std::max(0, promptBox_->width() - 2 * promptPadding);
        promptBox_->setText(metrics.elidedText(QString(prompt).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                               Qt::ElideRight, available));
        promptBox_->setMaximumHeight(metrics.lineSpacing() + 2 * promptPadding);
    }
}

void ProjectDetailView2::startVideo()
{
    ensurePlayer();
    videoSurface_->clear(); // no frame of the previous project meanwhile
    player_->setSource(*videoURL);
    const int generation = ++playGeneration_;
    QPointer<ProjectDetailView2> self(this);
    platform::Dispatch::mainAfter(playDelay, [self, generation] {
        if (!self || self->playGeneration_ != generation || !self->isVisible() || !self->isVideoProject())
            return;
        ++self->playRequests_;
        self->player_->play();
    });
}

void ProjectDetailView2::pauseVideo()
{
    ++playGeneration_; // a pending start is called off
    if (player_)
        player_->pause();
}

void ProjectDetailView2::showPrevious()
{
    if (!prevDocument || prevDocument->fileURL().isEmpty())
        return;
    const DocumentRow row = prevDocument;
    documentStore.setSelectedDocument(row);
    loadProject(row->fileURL());
}

void ProjectDetailView2::showNext()
{
    if (!nextDocument || nextDocument->fileURL().isEmpty())
        return;
    const DocumentRow row = nextDocument;
    documentStore.setSelectedDocument(row);
    loadProject(row->fileURL());
}

void ProjectDetailView2::edit()
{
    // The project on screen, whatever the store's selection says now.
    if (shownFileURL_.isEmpty() || damaged_)
        return;
    KestruneUser::shared().tempFileURL = QUrl::fromLocalFile(shownFileURL_);
    if (onEditProject)
        onEditProject();
    close();
}

bool ProjectDetailView2::handOnShownProject()
{
    // Only a picture on screen is handed on, never one still loading.
    if (shownFileURL_.isEmpty() || isVideoProject() || isLoading || image.isNull())
        return false;
    KestruneUser& user = KestruneUser::shared();
    user.lastPrompt = prompt;
    user.tempImage = image;
    return true;
}

void ProjectDetailView2::recreate()
{
    if (!handOnShownProject())
        return;
    if (onRecreate)
        onRecreate();
    // The image screen opens in the tab bar under the pager: the pager goes.
    close();
}

void ProjectDetailView2::upscale()
{
    if (handOnShownProject() && onUpscale)
        onUpscale();
}

void ProjectDetailView2::createVideo()
{
    if (handOnShownProject() && onCreateVideo)
        onCreateVideo();
}

void ProjectDetailView2::close()
{
    if (isPresented)
        isPresented(false);
}

void ProjectDetailView2::togglePrompt()
{
    expandPrompt = !expandPrompt;
    updatePrompt();
}

void ProjectDetailView2::copyPrompt() { platform::ui::Pasteboard::general().setString(prompt); }

void ProjectDetailView2::share()
{
    const platform::ui::ShareItem item =
        videoURL ? platform::ui::ShareItem::file(*videoURL, QStringLiteral("Video"), QStringLiteral("film"))
                 : platform::ui::ShareItem::picture(image, QStringLiteral("Image"));
    platform::ui::ShareSheet::present(item, share_);
}

void ProjectDetailView2::getLastFrame()
{
    pauseVideo();
    saveLastFrame();
}

void ProjectDetailView2::saveLastFrame()
{
    if (!videoURL)
        return;
    const std::optional<QImage> frame = platform::media::videoLastFrameImage(*videoURL);
    if (!frame)
        return;
    QPointer<ProjectDetailView2> self(this);
    const auto answer = [self](bool saved) {
        platform::Dispatch::main([self, saved] {
            if (!self)
                return;
            self->alertMessage = saved ? QStringLiteral("Last Frame Saved")
                                       : QStringLiteral("The last frame could not be saved.");
            self->presentAlert();
        });
    };
    platform::PhotoLibrary& library = platform::PhotoLibrary::shared();
    library.requestAuthorization(platform::PhotoAccessLevel::addOnly,
                                 [&library, image = *frame, answer](platform::PhotoAuthorizationStatus status) {
        if (status != platform::PhotoAuthorizationStatus::authorized
            && status != platform::PhotoAuthorizationStatus::limited) {
            answer(false);
            return;
        }
        library.performChangesCreatingAsset(image, [answer](std::optional<platform::PhotoAsset> asset, QString error) {
            if (!asset)
                platform::debugLog(QStringLiteral("saveLastFrame - ") + error);
            answer(asset.has_value());
        });
    });
}

void ProjectDetailView2::presentAlert()
{
    showAlert = true;
    auto* alert = new platform::ui::ActionSheet(alertMessage, std::nullopt, platform::ui::ActionSheet::Style::alert);
    QPointer<ProjectDetailView2> self(this);
    alert->addAction(QStringLiteral("OK"), platform::ui::ActionSheet::ActionStyle::defaultStyle, [self] {
        if (self)
            self->showAlert = false;
    });
    alert->present(this);
}
