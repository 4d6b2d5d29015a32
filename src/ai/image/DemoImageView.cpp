/*
 * Shows one picture with its prompt and a row of actions, laid out by hand in resizeEvent. The
 * contents are filled in once, at the first show, so the public fields have to be set before that.
 * Edit and create again close the viewer first and then report to the delegates, whereas video and
 * upscale open their screen from the viewer without dismissing it here. Saving uses a file stem
 * derived from the prompt when the view loads.
 */
#include "ai/image/DemoImageView.h"

#include "ai/image/DemoImageDelegate.h"
#include "ai/image/ProjectDelegate.h"
#include "ai/launcher/ToolLauncher.h"
#include "ai/screens/KestruneVideo.h"
#include "common/Coordinator.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ShareSheet.h"
#include "platform/ui/SystemSymbol.h"
#include "storage/PDLEntry.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include <algorithm>

using platform::ui::Presenter;

namespace {

constexpr int margin = 24;
constexpr int buttonHeight = 44;
constexpr int buttonSpacing = 12;
constexpr int promptHeight = 96;

QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& title, const QString& symbol)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    if (!symbol.isEmpty()) {
        button->setIcon(platform::ui::systemSymbol(symbol));
        button->setIconSize(QSize(18, 18));
    }
    button->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Medium"), 14));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: rgba(255,255,255,28); border: 1px solid rgba(255,255,255,70);"
        " border-radius: 10px; padding: 0 16px; }"
        "QPushButton:pressed { background: rgba(255,255,255,60); }"));
    button->setFixedHeight(buttonHeight);
    return button;
}

} // namespace

DemoImageView::DemoImageView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    imageView = new QLabel(this);
    imageView->setObjectName(QStringLiteral("imageView"));
    imageView->setAlignment(Qt::AlignCenter);
    // Ignores the pixmap's size hint, so a large picture cannot dictate the label's size;
    // resizeEvent sets it.
    imageView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    textView = new QPlainTextEdit(this);
    textView->setObjectName(QStringLiteral("textView"));
    textView->setFrameShape(QFrame::NoFrame);

    copyButton = makeButton(this, QStringLiteral("copyButton"), {}, QStringLiteral("doc.on.doc"));
    copyButton->setFixedWidth(buttonHeight);
    closeButton = makeButton(this, QStringLiteral("closeButton"), {}, QStringLiteral("xmark"));
    closeButton->setFixedWidth(buttonHeight);

    // The action buttons are children of this row, so their positions are relative to it and their
    // y is 0.
    buttonRow_ = new QWidget(this);
    saveButton = makeButton(buttonRow_, QStringLiteral("saveButton"), tr("Save"), QStringLiteral("square.and.arrow.down"));
    shareButton = makeButton(buttonRow_, QStringLiteral("shareButton"), tr("Share"), QStringLiteral("square.and.arrow.up"));
    editButton = makeButton(buttonRow_, QStringLiteral("editButton"), tr("Edit"), QStringLiteral("slider.horizontal.3"));
    expandButton = makeButton(buttonRow_, QStringLiteral("expandButton"), tr("Video"), QStringLiteral("film"));
    upscaleButton = makeButton(buttonRow_, QStringLiteral("upscaleButton"), tr("Upscale"), QStringLiteral("triangle"));
    againButton = makeButton(buttonRow_, QStringLiteral("againButton"), tr("Create Again"), QStringLiteral("sparkles"));

    connect(saveButton, &QPushButton::clicked, this, &DemoImageView::onSave);
    connect(shareButton, &QPushButton::clicked, this, &DemoImageView::onShare);
    connect(copyButton, &QPushButton::clicked, this, &DemoImageView::onCopy);
    connect(editButton, &QPushButton::clicked, this, &DemoImageView::onEdit);
    connect(againButton, &QPushButton::clicked, this, &DemoImageView::onAgain);
    connect(expandButton, &QPushButton::clicked, this, &DemoImageView::onExpand);
    connect(upscaleButton, &QPushButton::clicked, this, &DemoImageView::onUpscale);
    connect(closeButton, &QPushButton::clicked, this, &DemoImageView::onClose);
}

DemoImageView::~DemoImageView() = default;

// Runs its body once. A prompt, font or hideButtons value changed after the first show is not
// picked up here.
void DemoImageView::loadViewIfNeeded()
{
    if (viewLoaded_)
        return;
    viewLoaded_ = true;
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    textView->setFont(platform::ui::fontNamed(fontName, fontSize));
    QPalette text = textView->palette();
    text.setColor(QPalette::Text, fontColor);
    text.setColor(QPalette::Base, Qt::black);
    textView->setPalette(text);
    textView->document()->setDocumentMargin(textInset);

    // Needed besides the call in resizeEvent, which may have run before the picture was set.
    showImage();
    textView->setReadOnly(true);
    textView->setPlainText(prompt);
    if (hideButtons) {
        // The again button is left out of the list and remains as the row's only action.
        for (QPushButton* button : {saveButton, shareButton, editButton, expandButton, upscaleButton})
            button->hide();
    }
    // Computed once for onSave, which therefore expects the view to have been shown.
    prompt_path = resultFileStem(prompt);
}

void DemoImageView::showEvent(QShowEvent* event)
{
    loadViewIfNeeded();
    QWidget::showEvent(event);
    // Has to follow loadViewIfNeeded, which hides the buttons that this step assumes are gone.
    viewDidAppear();
}

void DemoImageView::viewDidAppear()
{
    // resizeEvent may have placed the row while all six buttons still counted as shown, which
    // would leave the again button off centre. With the full row that layout stands.
    if (!hideButtons)
        return;
    // The again button stands alone: centre it.
    const int w = againButton->sizeHint().width();
    // In a row 1000 wide, a button 160 wide starts at 500 - 80 = 420.
    againButton->setGeometry(buttonRow_->width() / 2 - w / 2, 0, w, buttonHeight);
}

void DemoImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width(), h = height();
    closeButton->move(w - margin - closeButton->width(), margin);
    buttonRow_->setGeometry(margin, h - margin - buttonHeight, std::max(0, w - 2 * margin), buttonHeight);
    // Built from the bottom up. At a height of 800 the row starts at 732, the prompt at 624 and
    // the picture at 80, which leaves the picture 624 - 12 - 80 = 532.
    const int promptTop = buttonRow_->y() - buttonSpacing - promptHeight;
    // The three margins are the left edge, the gap before the copy button and the right edge. At a
    // width of 1000 the text is 884 wide and ends at 908, and the copy button starts at 932.
    textView->setGeometry(margin, promptTop, std::max(0, w - 3 * margin - copyButton->width()), promptHeight);
    copyButton->move(w - margin - copyButton->width(), promptTop);
    const int imageTop = margin + buttonHeight + buttonSpacing;
    imageView->setGeometry(margin, imageTop, std::max(0, w - 2 * margin), std::max(0, promptTop - buttonSpacing - imageTop));

    // The visible buttons of the row, centred as a group.
    QList<QPushButton*> shown;
    int total = 0;
    // Tests isHidden and not isVisible: before the window is on screen no child is visible, yet
    // those not explicitly hidden must still be given a place.
    for (QPushButton* button : {saveButton, shareButton, editButton, expandButton, upscaleButton, againButton})
        if (!button->isHidden()) {
            shown << button;
            total += button->sizeHint().width();
        }
    // Gaps lie only between buttons: three buttons have two gaps, 24 in all, and the lower limit
    // keeps an empty row from counting a negative gap.
    total += buttonSpacing * std::max<qsizetype>(0, shown.size() - 1);
    int x = (buttonRow_->width() - total) / 2;
    for (QPushButton* button : shown) {
        const int bw = button->sizeHint().width();
        button->setGeometry(x, 0, bw, buttonHeight);
        x += bw + buttonSpacing;
    }
    // The picture has to be fitted again to the label's new size.
    showImage();
}

void DemoImageView::showImage()
{
    if (image.isNull()) {
        imageView->clear();
        return;
    }
    // The label may have no area yet, so at least 1 × 1 is asked for. Scaling starts from the full
    // image each time, so repeated resizing does not add up losses.
    const QSize room = imageView->size().expandedTo(QSize(1, 1));
    imageView->setPixmap(QPixmap::fromImage(image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void DemoImageView::onSave()
{
    if (image.isNull())
        return;
    Coordinator::shared().setMenuState(MenuState::popupMode);
    saving.saveImageToFile(image, prompt_path);
}

void DemoImageView::onShare()
{
    if (image.isNull())
        return;
    platform::ui::ShareSheet::present(platform::ui::ShareItem::picture(image, prompt), this);
}

void DemoImageView::onCopy()
{
    // Takes the text from the view, which is what the user sees, and not from the prompt field.
    platform::ui::Pasteboard::general().setString(textView->toPlainText());
    ViewHelpers::setWhiteBorder(copyButton);
}

void DemoImageView::onEdit()
{
    if (image.isNull())
        return;
    // Everything the callback needs is copied first, because it runs after the dismissal and must
    // not depend on this viewer still existing. The delegates are raw pointers, so their owners
    // have to outlive the dismissal.
    const QImage picture = image;
    const QString text = prompt;
    const std::shared_ptr<PDLEntry> project = entry;
    DemoImageDelegate* demo = delegate;
    ProjectDelegate* projects = projectDelegate;
    Presenter::dismiss(this, false, [picture, text, project, demo, projects] {
        // A project takes precedence over the bare picture and is reported to both delegates when
        // both are set. Without a project only the demo delegate is told.
        if (project) {
            if (demo)
                demo->demoImageOpenEntry(project);
            if (projects)
                projects->editProject(project);
        } else if (demo) {
            demo->demoImageEdit(picture, text);
        }
    });
}

void DemoImageView::onAgain()
{
    const QString text = prompt.isEmpty() ? QString::fromLatin1(emptyPromptText) : prompt;
    const IMAGE_MODELS chosen = model;
    DemoImageDelegate* demo = delegate;
    ProjectDelegate* projects = projectDelegate;
    Presenter::dismiss(this, false, [text, chosen, demo, projects] {
        // Only one delegate is told here, the demo delegate first, since each call asks for a new
        // creation. The model and last prompt are stored before the call so that the delegate
        // finds them in place; the project path leaves both unchanged.
        if (demo) {
            KestruneUser::shared().imageModel = chosen;
            KestruneUser::shared().lastPrompt = text;
            demo->demoImageUsePrompt(text);
        } else if (projects) {
            projects->recreateImage(text);
        }
    });
}

void DemoImageView::onExpand()
{
    if (image.isNull())
        return;
    KestrunePromptScreen* screen =
        ToolLauncher::present(GenerativeTool::video, image, this, nullptr,
                              {.style = platform::ui::PresentationStyle::overFullScreen, .nextTurn = true});
    // The cast gives null for a null pointer or another kind of screen, and the close button is
    // then left as it is.
    if (auto* video = qobject_cast<KestruneVideo*>(screen))
        video->showCloseButton = true;
}

void DemoImageView::onUpscale()
{
    if (image.isNull())
        return;
    // Hands over this viewer's own picture directly, so the session's temporary image is not
    // involved, unlike in UpscaleView.
    ToolLauncher::present(GenerativeTool::upscale, image, this, nullptr, {.nextTurn = true});
}

void DemoImageView::onClose()
{
    // Plain closing reports nothing to either delegate.
    Presenter::dismiss(this, true);
}
