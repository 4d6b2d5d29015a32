/*
 * Shows one finished picture with its prompt and turns the buttons around it into saving, sharing,
 * copying, publishing or a report to the delegate. The constructor builds and wires the widgets;
 * the first show then reads the picture, the prompt and the hide flags, so the owner sets these
 * beforehand. Edit, Video and Upscale first dismiss the viewer and report to the delegate
 * afterwards, with copies of what they need. Photo library saves and publications finish later
 * through callbacks, which check that the viewer still exists before touching it.
 */
#include "ai/image/KestruneImageView.h"

#include "ai/image/GalleryPublishing.h"
#include "ai/image/KestruneImageDelegate.h"
#include "ai/image/ResultSaving.h"
#include "common/Coordinator.h"
#include "common/SharedConstants.h"
#include "model/SessionManager.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/net/RemoteTask.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ShareSheet.h"
#include "platform/ui/SystemSymbol.h"
#include "storage/PDLEntry.h"
#include "widgets/feedback/helpers/BlurLoader.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"
#include "widgets/feedback/helpers/ViewHelpers.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using platform::ui::localizedString;

// The picture, aspect-fitted and centred.
class ResultImageView : public QWidget {
public:
    explicit ResultImageView(QWidget* parent) : QWidget(parent) {}

    void setImage(const QImage& image)
    {
        image_ = image;
        update();
    }
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (image_.isNull())
            return;
        // Sizes are in device-independent units, so a picture with a higher pixel ratio is fitted
        // properly. A 1024 × 1024 picture in an 800 × 600 view becomes 600 × 600 and starts at x =
        // 100.
        const QSizeF size = image_.deviceIndependentSize().scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
        const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                            size.height());
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image_);
    }

private:
    QImage image_;
};

QPushButton* makeButton(const QString& title, const QString& symbol, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setIcon(platform::ui::systemSymbol(symbol, Qt::white));
    button->setIconSize(QSize(18, 18));
    button->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 15));
    button->setCursor(Qt::PointingHandCursor);
    // The style sheet's 20 px radius is half of this height, which gives the button fully round
    // ends; change the two together.
    button->setFixedHeight(40);
    button->setMinimumWidth(120);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: 1px solid "
                                         "rgba(128,128,128,153); border-radius: 20px; padding: 0 14px; }"
                                         "QPushButton:pressed { background: rgba(255,255,255,40); }"));
    return button;
}

QImage statusSymbol(const QString& name)
{
    return platform::ui::systemSymbolImage(name, 24, Qt::white, platform::ui::SymbolWeight::thin);
}

// Encodes in memory and answers empty bytes for a null picture or when the encoder fails. A
// quality of -1 leaves the choice to Qt's default for the format.
QByteArray encoded(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, format, quality))
        return {};
    return bytes;
}

// The overlay tint while a publication is under way: Display P3 (0, 0.4,
// 0.3) at alpha 0.2, which sRGB shows as (0, 0.408, 0.293).
QColor publishingTint() { return QColor::fromRgbF(0.0f, 0.408f, 0.293f, 0.2f); }

} // namespace

// Builds the layout and the connections only. Nothing the owner sets is read here, because those
// fields are filled after construction; `loadViewIfNeeded` applies them.
KestruneImageView::KestruneImageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KestruneImageView"));
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 20);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->addStretch(1);
    shareButton = new QPushButton(this);
    closeButton = new QPushButton(this);
    // The order of the pairs is the order on screen: share first, then close at the right edge,
    // pushed there by the stretch before them.
    for (auto [button, symbol] : {std::pair{shareButton, "square.and.arrow.up"}, std::pair{closeButton, "xmark"}}) {
        button->setIcon(platform::ui::systemSymbol(QString::fromLatin1(symbol), QColor(255, 255, 255, 153)));
        button->setIconSize(QSize(22, 22));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 6px; }"));
        header->addWidget(button);
    }
    shareButton->setAccessibleName(QStringLiteral("Share"));
    closeButton->setAccessibleName(QStringLiteral("Close"));
    closeButton->setToolTip(closeButton->accessibleName());
    layout->addLayout(header);

    imageView = new ResultImageView(this);
    imageView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The picture is the only row with a stretch factor, so it takes the height left over by the
    // header, prompt and action rows.
    layout->addWidget(imageView, 1);

    auto* promptRow = new QHBoxLayout;
    textView = new QPlainTextEdit(this);
    textView->setFrameShape(QFrame::NoFrame);
    textView->setMaximumHeight(96);
    textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    promptRow->addWidget(textView, 1);
    copyButton = makeButton(localizedString(QStringLiteral("Copy")), QStringLiteral("doc.on.doc"), this);
    promptRow->addWidget(copyButton, 0, Qt::AlignTop);
    layout->addLayout(promptRow);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    saveButton = makeButton(localizedString(QStringLiteral("Save")), QStringLiteral("square.and.arrow.down"), this);
    editButton = makeButton(localizedString(QStringLiteral("Edit")), QStringLiteral("square.and.pencil"), this);
    againButton = makeButton(localizedString(QStringLiteral("Again")), QStringLiteral("quote.bubble"), this);
    expandButton = makeButton(localizedString(QStringLiteral("Video")), QStringLiteral("film"), this);
    upscaleButton = makeButton(localizedString(QStringLiteral("Upscale")), QStringLiteral("triangle"), this);
    publishButton = makeButton(localizedString(QStringLiteral("Publish")), QStringLiteral("globe"), this);
    for (QPushButton* button : {saveButton, editButton, againButton, expandButton, upscaleButton, publishButton})
        actions->addWidget(button);
    actions->addStretch(1);
    layout->addLayout(actions);

    connect(saveButton, &QPushButton::clicked, this, [this] { onSave(); });
    connect(shareButton, &QPushButton::clicked, this, [this] { onShare(); });
    connect(copyButton, &QPushButton::clicked, this, [this] { onCopy(); });
    connect(editButton, &QPushButton::clicked, this, [this] { onEdit(); });
    connect(publishButton, &QPushButton::clicked, this, [this] { onPublish(); });
    connect(againButton, &QPushButton::clicked, this, [this] { onAgain(); });
    connect(expandButton, &QPushButton::clicked, this, [this] { onExpand(); });
    connect(upscaleButton, &QPushButton::clicked, this, [this] { onUpscale(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { onClose(); });
}

KestruneImageView::~KestruneImageView()
{
    // A publication still under way reports to nobody.
    if (publishing_)
        publishing_->cancel();
}

void KestruneImageView::present(KestruneImageView* viewer, QWidget* presenter)
{
    platform::ui::Presenter::present(viewer, presenter, popupSheet());
}

void KestruneImageView::showEvent(QShowEvent* event)
{
    // Runs before the base class handler, so the views are filled by the time the widget is shown.
    loadViewIfNeeded();
    QWidget::showEvent(event);
}

// Applies the owner's fields to the views once. Later shows return at the flag, so a picture or
// prompt changed after the first show does not reach the views, and the automatic save is not
// repeated.
void KestruneImageView::loadViewIfNeeded()
{
    if (loaded_)
        return;
    loaded_ = true;

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    textView->setFont(platform::ui::fontNamed(fontName, fontSize));
    QPalette text = textView->palette();
    text.setColor(QPalette::Text, fontColor);
    text.setColor(QPalette::Base, Qt::transparent);
    textView->setPalette(text);
    textView->document()->setDocumentMargin(textInset);

    if (!image.isNull()) {
        // The cast holds because the constructor puts a `ResultImageView` into `imageView`.
        static_cast<ResultImageView*>(imageView)->setImage(image);
        if (saveImage) {
            // The name has to be set before the automatic save, which hands it to the photo
            // library as the original file name. When `saveImage` is off it stays as it was, and
            // `onSave` makes up for that.
            prompt_path = resultFileStem(prompt);
            if (SessionManager::shared().defaultAutosave)
                saveToPhotoLibrary();
        }
    }

    textView->setReadOnly(true);
    textView->setPlainText(prompt.value_or(QString()));

    publishButton->hide();
    // The copy button follows the prompt's visibility, since it copies the text of that view.
    textView->setVisible(!hidePrompt);
    copyButton->setVisible(!hidePrompt);
    upscaleButton->setVisible(!hideUpscaleButton);
    expandButton->setVisible(!hideVideoButton);
}

// Encodes the picture at once, then asks for library access and stores it from the callbacks.
// Picture, bytes and name are captured by value, so the save can go on after the viewer has
// closed; only the progress display depends on the viewer.
void KestruneImageView::saveToPhotoLibrary()
{
    if (image.isNull())
        return;
    // Format 2 stores PNG; any other setting stores JPEG at quality 100.
    const QByteArray data = SessionManager::shared().defaultImageFormat == 2 ? encoded(image, "PNG", -1)
                                                                            : encoded(image, "JPEG", 100);
    const QImage picture = image;
    const QString originalFileName = prompt_path;
    // The callbacks below may run after the viewer is deleted; this pointer then reads null, where
    // a captured `this` would dangle.
    QPointer<KestruneImageView> self(this);
    platform::PhotoLibrary& library = platform::PhotoLibrary::shared();
    library.requestAuthorization(platform::PhotoAccessLevel::readWrite, [self, data, picture, originalFileName,
                                                                        &library](platform::PhotoAuthorizationStatus
                                                                                      status) {
        // Without full read and write access the picture goes to the album by the simpler call.
        // That path hands over the decoded picture instead of the encoded bytes, passes no file
        // name and shows no progress display.
        if (status != platform::PhotoAuthorizationStatus::authorized) {
            library.saveImageToAlbum(picture);
            return;
        }
        // The authorization callback does not touch widgets directly; progress display work is
        // handed to the main thread, where Qt requires it.
        platform::Dispatch::main([self] {
            if (self)
                self->hud2 = PDLProgressHUD::present(self, true, localizedString(QStringLiteral("Saving...")));
        });
        library.performChangesCreatingImageAsset(
            data, originalFileName, [self](std::optional<platform::PhotoAsset> asset, const QString& error) {
                platform::Dispatch::main([self, saved = asset.has_value(), error] {
                    // On failure the progress display is taken down if the viewer is still there,
                    // while the error is logged in either case.
                    if (!saved) {
                        if (self)
                            PDLProgressHUD::dismiss(self, true);
                        platform::debugLog(QStringLiteral("Error occurred while saving photo to photo library: ") +
                                           error);
                        return;
                    }
                    if (!self)
                        return;
                    if (self->hud2)
                        self->hud2->showStatus(localizedString(QStringLiteral("Photo Saved")),
                                               statusSymbol(QStringLiteral("checkmark.circle")));
                    // Leaves the "Photo Saved" status up for 1.5 s. The viewer may close during
                    // that time, so it is checked once more.
                    platform::Dispatch::mainAfter(1.5, [self] {
                        if (self)
                            PDLProgressHUD::dismiss(self, true);
                    });
                });
            });
    });
}

void KestruneImageView::onSave()
{
    if (image.isNull())
        return;
    Coordinator::shared().menuState = MenuState::popupMode;
    // A viewer told not to name its picture on load names it now; the copy
    // would otherwise be called ".png".
    if (prompt_path.isEmpty())
        prompt_path = resultFileStem(prompt);
    // The saver is made on the first save and kept for later ones.
    if (!fileSaving_)
        fileSaving_ = std::make_unique<ResultFileSaving>(this);
    fileSaving_->saveImageToFile(image, prompt_path);
    // Taken after the call, so that `hud2` refers to the saver's display and no longer to one from
    // an earlier photo library save.
    hud2 = fileSaving_->hud2;
}

void KestruneImageView::onShare()
{
    if (image.isNull())
        return;
    platform::ui::ShareSheet::present(platform::ui::ShareItem::picture(image, localizedString(QStringLiteral("Image"))),
                                      this);
}

void KestruneImageView::onCopy()
{
    platform::ui::Pasteboard::general().setString(textView->toPlainText());
    ViewHelpers::setWhiteBorder(copyButton);
}

// Dismisses the viewer and runs `report` on the delegate once the dismissal is done. The
// completion captures no `this`, so the viewer itself may be gone by then. An empty `report` makes
// this a plain close.
void KestruneImageView::dismissThen(bool animated, std::function<void(KestruneImageDelegate&)> report)
{
    // The presenting screen may go while the dismissal completes; a delegate
    // that is a QObject is checked again then.
    KestruneImageDelegate* target = delegate;
    QPointer<QObject> guard(dynamic_cast<QObject*>(target));
    // A null `guard` can mean two things: the delegate was never a QObject, or it has since been
    // deleted. This flag, taken beforehand, tells them apart: only a deleted QObject is skipped. A
    // delegate that is no QObject cannot be checked and must outlive the dismissal.
    const bool guarded = guard != nullptr;
    platform::ui::Presenter::dismiss(this, animated, [target, guard, guarded, report = std::move(report)] {
        if (!target || !report || (guarded && !guard))
            return;
        report(*target);
    });
}

void KestruneImageView::onEdit()
{
    if (image.isNull())
        return;
    // A picture already saved as a project opens that project; only one without an entry is handed
    // over as a new base photo. The captured shared pointer keeps the entry alive until the report
    // has run.
    if (entry) {
        dismissThen(true, [entry = entry](KestruneImageDelegate& d) { d.openProject(entry); });
        return;
    }
    dismissThen(true, [picture = image, text = textView->toPlainText()](KestruneImageDelegate& d) {
        d.editImage(picture, text);
    });
}

// Closes without animation and without a report, which leaves the user on the screen that
// presented the viewer.
void KestruneImageView::onAgain() { dismissThen(false, {}); }

void KestruneImageView::onExpand()
{
    // Without a picture the viewer still closes but reports nothing, unlike `onEdit`, which stays
    // open in that case.
    if (image.isNull()) {
        dismissThen(false, {});
        return;
    }
    dismissThen(false, [picture = image](KestruneImageDelegate& d) { d.createVideo(picture); });
}

void KestruneImageView::onUpscale()
{
    if (image.isNull()) {
        dismissThen(false, {});
        return;
    }
    // A delegate that does not override `upscaleImage` gets the interface's empty version, so the
    // user then sees only the viewer closing.
    dismissThen(false, [picture = image](KestruneImageDelegate& d) { d.upscaleImage(picture); });
}

void KestruneImageView::onClose() { dismissThen(true, {}); }

// The task is kept after its upload has ended, so a set pointer alone does not mean that a
// publication is running.
bool KestruneImageView::isPublishing() const { return publishing_ && publishing_->isActive(); }

// Publishes the picture with the text shown in the prompt view and needs both. The steps run in
// order: build the publication, cover the viewer, start the upload, then keep its task so that the
// destructor can cancel it.
void KestruneImageView::onPublish()
{
    if (image.isNull())
        return;
    const QString text = textView->toPlainText();
    if (text.isEmpty())
        return;
    const std::optional<gallery::Publication> publication =
        gallery::makePublication(image, text, QDateTime::currentDateTimeUtc());
    // Checked before the overlay goes up, so a publication that cannot be built leaves the viewer
    // as it was.
    if (!publication) {
        platform::debugLog(QStringLiteral("image resize failed for some reason"));
        return;
    }

    const GradientCGColors& spinner = greenGradientCGColors();
    ViewHelpers::addColorOverlay(this, spinner[0], spinner[1], publishingTint());
    // The overlay is looked up among the direct children, so loaders nested inside other widgets
    // are not picked up. It is then dimmed to half and raised above its siblings.
    const QList<BlurLoader*> loaders = findChildren<BlurLoader*>(QString(), Qt::FindDirectChildrenOnly);
    if (!loaders.isEmpty()) {
        ViewHelpers::setAlpha(loaders.first(), 0.5);
        loaders.first()->raise();
    }

    QPointer<KestruneImageView> self(this);
    // The task must exist before the call, which takes it as a plain pointer; ownership stays in
    // this function until the start has succeeded.
    auto task = std::make_unique<platform::RemoteTask>();
    const bool started = gallery::publish(
        platform::Services::current().cloudDatabase(), *publication,
        [self](const std::optional<QString>& error) {
            // An absent error means success. The log entry and the sound do not depend on the
            // viewer, whereas removing the overlay does.
            if (error) {
                platform::debugLog(*error);
            } else {
                platform::debugLog(QStringLiteral("image uploaded!!!!!!!!!!!!!!!!!!!!"));
                Coordinator::shared().playSound(SoundType::music);
            }
            // A form sheet has no tab bar of its own to bring back.
            if (self)
                ViewHelpers::removeBlurLoader(self);
        },
        task.get());
    // An upload that did not start has its overlay removed here. The unused task is freed on
    // return, and `publishing_` keeps its earlier value.
    if (!started) {
        ViewHelpers::removeBlurLoader(this);
        return;
    }
    // From here the viewer owns the task, which `isPublishing` asks for its state and the
    // destructor cancels.
    publishing_ = std::move(task);
}
