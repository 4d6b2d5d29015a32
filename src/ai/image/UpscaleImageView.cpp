/*
 * Builds the viewer once, in the constructor, and connects its controls to public methods that can
 * also be called directly. Those methods change a flag and then push the new state into the
 * affected widgets; nothing watches the flags, so setting one from outside does not update the
 * display. Saving and closing end in callbacks given by the owner, and either may be empty.
 */
#include "ai/image/UpscaleImageView.h"

#include "ai/image/KestruneUser.h"
#include "ai/image/ResultViewerParts.h"
#include "common/ImageHelpers.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ShareSheet.h"
#include "platform/ui/SystemSymbol.h"
#include "widgets/controls/ZoomableModifier.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace result_viewer;

UpscaleImageView::UpscaleImageView(QImage image, QString prompt, std::optional<QImage> image0, Action onSaveMac,
                                   Action dismiss, QWidget* parent)
    : QWidget(parent), image(std::move(image)), prompt(std::move(prompt)), image0(std::move(image0)),
      onSaveMac(std::move(onSaveMac)), dismiss(std::move(dismiss))
{
    setObjectName(QStringLiteral("UpscaleImageView"));
    // Reads the member through `this`, because the parameter of the same name has already been
    // moved from.
    backdrop_ = dimmedBackdrop(this->image);
    build();
}

void UpscaleImageView::build()
{
    const bool tablet = platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad;

    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    picture_ = new PictureView(QMargins(10, 10, 10, 10), content_);
    picture_->setPicture(image);
    // The stretch of 1 gives the picture all the height that the prompt and the Save row leave
    // over.
    column->addWidget(picture_, 1);
    zoom_ = zoomable(picture_, 1, 3);

    bubble_ = new PromptBubble(content_);
    bubble_->setPrompt(prompt);
    bubble_->setExpanded(expandPrompt);
    auto* bubbleRow = new QHBoxLayout;
    bubbleRow->setContentsMargins(PromptBubble::padding, 0, PromptBubble::padding, 0);
    bubbleRow->addWidget(bubble_);
    column->addLayout(bubbleRow);

    // Only Save, in a plain centred row.
    save_ = makeActionButton(QStringLiteral("Save"), QStringLiteral("square.and.arrow.down"), 16, content_);
    save_->setObjectName(QStringLiteral("resultSave"));
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(4, 4, 4, 4);
    actions->addStretch(1);
    actions->addWidget(save_);
    actions->addStretch(1);
    column->addLayout(actions);

    ResultHeader::Paddings paddings;
    paddings.leading = tablet ? 10 : 6;
    paddings.shareTrailing = tablet ? 18 : 14;
    paddings.closeTrailing = tablet ? 50 : 18;
    paddings.top = tablet ? 40 : 0;
    // A child of the view itself, not of `content_`, so the header lies over the picture and takes
    // no room from the column.
    header_ = new ResultHeader(paddings, this);
    if (image0) {
        toggle_ = new QPushButton;
        toggle_->setObjectName(QStringLiteral("resultBeforeAfter"));
        toggle_->setFixedSize(110, 30);
        toggle_->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 14));
        // The radius is half the fixed height of 30, which gives round ends; change the two
        // together.
        toggle_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent;"
                                              " border: 1px solid rgba(255,255,255,128); border-radius: 15px; }"));
        toggle_->setCursor(Qt::PointingHandCursor);
        header_->setLeadingControl(toggle_);
        connect(toggle_, &QPushButton::clicked, this, &UpscaleImageView::toggleShowPrevious);
        // Sets the first text and icon, since the button is created with neither.
        updateToggle();
    }
    // The header and `content_` overlap as siblings, and the header has to be on top to be seen
    // and clicked.
    header_->raise();

    connect(bubble_, &PromptBubble::tapped, this, &UpscaleImageView::togglePrompt);
    connect(bubble_, &PromptBubble::copyRequested, this, &UpscaleImageView::copyPrompt);
    connect(save_, &QPushButton::clicked, this, &UpscaleImageView::save);
    connect(header_->shareButton(), &QToolButton::clicked, this, &UpscaleImageView::share);
    connect(header_->closeButton(), &QToolButton::clicked, this, &UpscaleImageView::close);
}

// Both conditions count: `showPrevious` can be switched on without an `image0`, and the upscaled
// picture is then still shown. The reference points into this view and lasts no longer than it.
const QImage& UpscaleImageView::shownPicture() const { return showPrevious && image0 ? *image0 : image; }

QToolButton* UpscaleImageView::shareButton() const { return header_->shareButton(); }
QToolButton* UpscaleImageView::closeButton() const { return header_->closeButton(); }

void UpscaleImageView::updateToggle()
{
    // `toggleShowPrevious` may be called when there is no earlier picture and so no button.
    if (!toggle_)
        return;
    // The text names the picture on screen now, not the one a click would bring: "Upscaled" at
    // first, "Original" after one click.
    toggle_->setText(platform::ui::localizedString(showPrevious ? QStringLiteral("Original")
                                                                : QStringLiteral("Upscaled")));
    toggle_->setIcon(platform::ui::systemSymbol(showPrevious ? QStringLiteral("eye.slash") : QStringLiteral("eye"),
                                                Qt::white));
}

void UpscaleImageView::toggleShowPrevious()
{
    // Flipped first, because both the button's text and `shownPicture` are worked out from it.
    showPrevious = !showPrevious;
    updateToggle();
    picture_->setPicture(shownPicture());
}

void UpscaleImageView::togglePrompt()
{
    expandPrompt = !expandPrompt;
    bubble_->setExpanded(expandPrompt);
}

void UpscaleImageView::copyPrompt() { platform::ui::Pasteboard::general().setString(prompt); }

// Leaves the picture in the shared `tempImage` and then runs the callback. The order matters,
// because the host's callback takes no argument and reads the picture from there. Without a
// callback the picture is stored and nothing more happens.
void UpscaleImageView::save()
{
    // The upscaled picture, whichever one is on screen.
    KestruneUser::shared().tempImage = image;
    if (onSaveMac)
        onSaveMac();
}

// Takes `image` and not `shownPicture`, so the before/after toggle has no effect on what is
// shared.
void UpscaleImageView::share()
{
    platform::ui::ShareSheet::present(platform::ui::ShareItem::picture(image, QStringLiteral("Image")),
                                      header_->shareButton());
}

void UpscaleImageView::close()
{
    // The picture goes first, then the viewer.
    resetImage = true;
    // Hidden before the callback runs, so the picture is already gone while the host is being
    // dismissed. Without a callback the view stays, with its picture hidden.
    picture_->setPictureHidden(true);
    if (dismiss)
        dismiss();
}

// The backdrop is prepared once in the constructor, so a repaint does not have to derive it from
// the picture again.
void UpscaleImageView::paintEvent(QPaintEvent*) { paintBackdrop(this, backdrop_); }

void UpscaleImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The view has no layout of its own, so both children are placed by hand: the content over the
    // whole area, the header across the top at the height it asks for.
    content_->setGeometry(rect());
    header_->setGeometry(0, 0, width(), header_->sizeHint().height());
}
