/*
 * Lays out a generated picture with its prompt bubble, a row of action buttons and a header
 * floating above them, all over a dimmed backdrop made from the picture. The whole tree is built
 * in the constructor, so the accessors and `resizeEvent` can rely on the parts existing. A button
 * handler first puts what the next step needs into `KestruneUser` and then calls the matching
 * entry of `actions`; that order matters because the receiver reads the shared value. Entries of
 * `actions` may be empty, and each is tested before it is called.
 */
#include "ai/image/OrvineImageView.h"

#include "ai/image/KestruneUser.h"
#include "ai/image/ResultViewerParts.h"
#include "common/ImageHelpers.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ShareSheet.h"
#include "widgets/controls/ZoomableModifier.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace result_viewer;

OrvineImageView::OrvineImageView(QImage image, QString prompt, std::optional<QUrl> fileURL, Actions actions,
                                 QWidget* parent)
    : QWidget(parent), image(std::move(image)), prompt(std::move(prompt)), fileURL(std::move(fileURL)),
      actions(std::move(actions)),
      fontSize(platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad ? 16 : 14)
{
    setObjectName(QStringLiteral("OrvineImageView"));
    // The parameter of the same name was moved from in the initialiser list, so the field has to
    // be named through `this`.
    backdrop_ = dimmedBackdrop(this->image);
    build();
}

// Decides whether the prompt starts unfolded, by width over height. 768 × 1344 gives about 0.57, a
// portrait, so it starts folded; 1024 × 1024 gives exactly 1 and starts unfolded. An empty size is
// never divided and counts as not portrait, so it starts unfolded too.
bool OrvineImageView::startsExpanded(const QSize& pictureSize)
{
    const bool portrait = pictureSize.width() > 0 && pictureSize.height() > 0
                          && float(double(pictureSize.width()) / double(pictureSize.height())) < 1.0f;
    return !portrait;
}

void OrvineImageView::build()
{
    const bool tablet = platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad;

    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Room at the top for the header band.
    picture_ = new PictureView(QMargins(10, 10 + 34, 10, 10), content_);
    picture_->setPicture(image);
    column->addWidget(picture_, 1);
    zoom_ = zoomable(picture_, 1, 3);

    bubble_ = new PromptBubble(content_);
    bubble_->setPrompt(prompt);
    bubble_->setExpanded(expandPrompt);
    auto* bubbleRow = new QHBoxLayout;
    bubbleRow->setContentsMargins(PromptBubble::padding, 0, PromptBubble::padding, 0);
    bubbleRow->addWidget(bubble_);
    column->addLayout(bubbleRow);

    // The actions scroll sideways when the window is narrower than the row.
    actionRow_ = new QScrollArea(content_);
    actionRow_->setObjectName(QStringLiteral("resultActions"));
    actionRow_->setFrameShape(QFrame::NoFrame);
    actionRow_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    actionRow_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    actionRow_->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Created without a parent because `setWidget` below hands it to the scroll area, which then
    // owns it.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10 + 4, 10 + 4, 10 + 4, 10 + 4);
    line->setSpacing(8);
    // This stretch and its twin after the loop share the spare width, which keeps the buttons
    // centred when the row is wider than they are.
    line->addStretch(1);
    // Table order is the order on screen. A new action needs just a row here and a member function
    // without arguments.
    const struct {
        const char* title;
        const char* symbol;
        const char* name;
        void (OrvineImageView::*run)();
    } table[] = {
        {"Save", "square.and.arrow.down", "resultSave", &OrvineImageView::save},
        {"Recreate", "quote.bubble", "resultRecreate", &OrvineImageView::recreate},
        {"Upscale", "triangle", "resultUpscale", &OrvineImageView::upscale},
        {"Create Video", "film", "resultCreateVideo", &OrvineImageView::createVideo},
        {"Edit", "square.and.pencil", "resultEdit", &OrvineImageView::edit},
    };
    for (const auto& entry : table) {
        const bool isEdit = entry.run == &OrvineImageView::edit;
        // Without a project there is nothing to open, so the Edit button is not made at all and
        // `edit_` is not assigned; `actionButtons()` then returns four buttons instead of five.
        if (isEdit && !fileURL)
            continue;
        QPushButton* button = makeActionButton(QString::fromUtf8(entry.title), QString::fromUtf8(entry.symbol),
                                               fontSize, row);
        button->setObjectName(QString::fromUtf8(entry.name));
        connect(button, &QPushButton::clicked, this, entry.run);
        line->addWidget(button);
        buttons_ << button;
        if (isEdit)
            edit_ = button;
    }
    line->addStretch(1);
    actionRow_->setWidget(row);
    actionRow_->setWidgetResizable(true);
    // Comes to 80: the two 14-point margins of the row make up 28 of it, so a change to those
    // margins has to be repeated here.
    actionRow_->setFixedHeight(40 + 2 * (10 + 4) + 12);
    column->addWidget(actionRow_);

    ResultHeader::Paddings paddings;
    paddings.top = tablet ? 40 : 0;
    paddings.shareTrailing = tablet ? 10 : 8;
    paddings.closeTrailing = tablet ? 50 : 16;
    header_ = new ResultHeader(paddings, this);
    // The header overlaps the top of `content_`, so it must stay above it in the stacking order to
    // be seen and to receive clicks.
    header_->raise();

    connect(bubble_, &PromptBubble::tapped, this, &OrvineImageView::togglePrompt);
    connect(bubble_, &PromptBubble::copyRequested, this, &OrvineImageView::copyPrompt);
    connect(header_->shareButton(), &QToolButton::clicked, this, &OrvineImageView::share);
    connect(header_->closeButton(), &QToolButton::clicked, this, &OrvineImageView::close);
}

QList<QPushButton*> OrvineImageView::actionButtons() const { return buttons_; }
QToolButton* OrvineImageView::shareButton() const { return header_->shareButton(); }
QToolButton* OrvineImageView::closeButton() const { return header_->closeButton(); }

void OrvineImageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window
    // returns. Skipping them keeps the fold state the user chose with `togglePrompt`; a show made
    // by the program resets it.
    if (event->spontaneous())
        return;
    // The picture has come on screen: a tall one leaves room with one line.
    expandPrompt = startsExpanded(image.size());
    bubble_->setExpanded(expandPrompt);
}

void OrvineImageView::save()
{
    // Stored before the callback, since the host's save action reads the picture from `tempImage`
    // and gets no argument.
    KestruneUser::shared().tempImage = image;
    if (actions.onSaveMac)
        actions.onSaveMac();
}

void OrvineImageView::recreate()
{
    if (actions.dismiss)
        actions.dismiss();
}

void OrvineImageView::upscale()
{
    KestruneUser::shared().tempImage = image;
    // While one upscale screen is open, further clicks refresh `tempImage` but present nothing.
    if (showUpscale || !actions.presentUpscale)
        return;
    // Set before presenting because the callback may run inside the call, as it does when the host
    // cannot present. Setting it afterwards would overwrite that reset and block later upscales.
    showUpscale = true;
    // The callback can arrive after this view has been destroyed, so it goes through a guarded
    // pointer.
    QPointer<OrvineImageView> self(this);
    actions.presentUpscale([self] {
        if (self)
            self->showUpscale = false;
    });
}

void OrvineImageView::createVideo()
{
    KestruneUser::shared().tempImage = image;
    if (actions.onCreateVideo)
        actions.onCreateVideo();
}

void OrvineImageView::edit()
{
    // Repeats the check made when the button was built, so a direct call without a project leaves
    // the shared `tempFileURL` untouched.
    if (!fileURL)
        return;
    KestruneUser::shared().tempFileURL = fileURL;
    if (actions.onEditProject)
        actions.onEditProject();
}

void OrvineImageView::togglePrompt()
{
    expandPrompt = !expandPrompt;
    bubble_->setExpanded(expandPrompt);
}

// Copies the full prompt, whether the bubble is folded or not.
void OrvineImageView::copyPrompt() { platform::ui::Pasteboard::general().setString(prompt); }

void OrvineImageView::share()
{
    platform::ui::ShareSheet::present(platform::ui::ShareItem::picture(image, QStringLiteral("Image")),
                                      header_->shareButton());
}

void OrvineImageView::close()
{
    // The picture goes first, then the viewer.
    resetImage = true;
    picture_->setPictureHidden(true);
    if (actions.dismiss)
        actions.dismiss();
}

// The backdrop is prepared once in the constructor, so a repaint does not have to derive it from
// the picture again.
void OrvineImageView::paintEvent(QPaintEvent*) { paintBackdrop(this, backdrop_); }

void OrvineImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages these two children, so their geometry is set by hand: the content fills
    // the view, while the header spans the full width at its hinted height and lies over the
    // content's top edge.
    content_->setGeometry(rect());
    header_->setGeometry(0, 0, width(), header_->sizeHint().height());
}
