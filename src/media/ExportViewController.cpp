/*
 * Builds the export sheet from Qt widgets and keeps it in step with `options_`, which holds the
 * state that decides what is shown. A user's change runs from a control to its handler, from there
 * into `options_`, and for all but the direction comes back through refresh(), which writes the
 * state into the controls again. The `refreshing_` flag stops those writes from being taken for
 * user input. Exporting takes the finished properties out of `options_` first, then dismisses the
 * sheet and leaves the call to the delegate to the dismissal's callback.
 */
#include "media/ExportViewController.h"

#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The `#title`, `#value`, `#segment` and `#export` selectors match object names set in the code
// below. Renaming one side alone drops that style without any error.
const char* const kSheetStyle = R"(
QLabel { color: white; font-size: 14px; }
QLabel#title { font-size: 20px; font-weight: bold; letter-spacing: 2px; }
QLabel#value { font-size: 18px; font-weight: bold; min-width: 40px; }
QPushButton#segment { color: white; background: #2a2a2a; border: 1px solid #555; padding: 6px 14px; }
QPushButton#segment:checked { background: #3c8dde; border-color: #3c8dde; }
QPushButton#segment:disabled { color: #777; }
QPushButton#export { color: black; background: white; border-radius: 6px; padding: 10px; font-weight: bold; }
QSpinBox { color: white; background: #2a2a2a; border: 1px solid #555; min-width: 60px; padding: 4px; }
QSpinBox:disabled { color: #777; }
QCheckBox { color: white; }
QToolButton { color: white; border: none; }
)";

// The common minimum width makes the controls of all rows start at the same x. The label has no
// parent yet; it gets one when its row joins the sheet's layout.
QLabel* rowTitle(const QString& text)
{
    auto* label = new QLabel(text);
    label->setMinimumWidth(180);
    return label;
}

// A widget has one graphics effect at a time, so an existing opacity effect is reused and a new
// one is made only on the first call. iconAlpha() reads the value back from that same effect.
void setAlpha(QToolButton* icon, double alpha)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(icon->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(icon);
        icon->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

} // namespace

// Each button's id in the group is its position in `titles`, so ids and segment indexes are the
// same numbers. The first segment starts out selected; with no titles there is no button 0 and
// nothing is selected.
ExportSegmentedControl::ExportSegmentedControl(const QStringList& titles, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles[i], this);
        button->setObjectName(QStringLiteral("segment"));
        button->setCheckable(true);
        // The id must be given: without it QButtonGroup hands out negative ids of its own, and
        // looking a segment up by index would fail.
        group_->addButton(button, i);
        row->addWidget(button);
    }
    if (QAbstractButton* first = group_->button(0))
        first->setChecked(true);
    // idClicked comes from clicks, not from setChecked(), so setSelectedSegmentIndex() never runs
    // `onValueChanged`. A click on the segment already selected does run it, although the index
    // stays the same.
    connect(group_, &QButtonGroup::idClicked, this, [this](int) {
        if (onValueChanged)
            onValueChanged();
    });
}

// Gives -1 when no segment is selected, which is the state setSelectedSegmentIndex() leaves after
// an index that has no button.
int ExportSegmentedControl::selectedSegmentIndex() const
{
    return group_->checkedId();
}

// An index without a button clears the selection: with four titles, 0 to 3 select a segment, while
// -1 or 4 leaves none selected. The callback stays silent either way.
void ExportSegmentedControl::setSelectedSegmentIndex(int index)
{
    if (QAbstractButton* button = group_->button(index)) {
        button->setChecked(true);
        return;
    }
    // No segment: the exclusive group lets every button go only while it
    // is not exclusive.
    group_->setExclusive(false);
    for (QAbstractButton* button : group_->buttons())
        button->setChecked(false);
    // Must be restored, or later clicks could leave several segments checked at once. Turning it
    // on selects nothing by itself.
    group_->setExclusive(true);
}

// Takes the same path as a mouse click, callback included. A disabled segment ignores it, and an
// index without a button does nothing.
void ExportSegmentedControl::clickSegment(int index)
{
    if (QAbstractButton* button = group_->button(index))
        button->click();
}

// The controls must exist before setAlpha() and refresh() touch them, so buildLayout() comes
// first. refresh() comes last, so what the sheet finally shows is taken from `options_`.
ExportViewController::ExportViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ExportViewController"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kSheetStyle));
    buildLayout();
    // On load: the video format is the chosen one.
    setAlpha(videoIcon, 1.0);
    setAlpha(livePhotoIcon, 0.2);
    setAlpha(gifExportIcon, 0.2);
    refresh();
}

// Widgets are created without a parent and are adopted by the sheet once their layout is part of
// `column`, which is installed on it. The signals are connected here, before the first refresh(),
// so the `refreshing_` guards matter from the start.
void ExportViewController::buildLayout()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 20, 30, 30);
    column->setSpacing(14);

    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("EXPORT TIMELAPSE"));
    title->setObjectName(QStringLiteral("title"));
    top->addWidget(title);
    top->addStretch();
    closeButton = new QToolButton;
    closeButton->setIcon(platform::ui::systemSymbol(QStringLiteral("xmark")));
    closeButton->setIconSize(QSize(22, 22));
    connect(closeButton, &QToolButton::clicked, this, &ExportViewController::onClose);
    top->addWidget(closeButton);
    column->addLayout(top);

    videoPreviewView = new QLabel;
    videoPreviewView->setAlignment(Qt::AlignCenter);
    videoPreviewView->setFixedHeight(300);
    videoPreviewView->setStyleSheet(QStringLiteral("background: #111;"));
    column->addWidget(videoPreviewView);

    // The three formats, each an icon over its label.
    auto* formats = new QHBoxLayout;
    // The two pointers are taken by reference because the lambda fills the sheet's own members.
    // They have to be set before the connect() calls further down use them.
    auto format = [formats](const QString& symbol, const QString& text, QPointer<QToolButton>& icon,
                            QPointer<QLabel>& label) {
        auto* box = new QVBoxLayout;
        icon = new QToolButton;
        icon->setIcon(platform::ui::systemSymbol(symbol));
        icon->setIconSize(QSize(44, 44));
        label = new QLabel(text);
        label->setAlignment(Qt::AlignCenter);
        box->addWidget(icon, 0, Qt::AlignHCenter);
        box->addWidget(label);
        formats->addLayout(box);
    };
    format(QStringLiteral("film"), QStringLiteral("VIDEO"), videoIcon, videoExportLabel);
    format(QStringLiteral("circle.hexagonpath"), QStringLiteral("LIVE PHOTO"), livePhotoIcon, livePhotoLabel);
    format(QStringLiteral("photo.on.rectangle"), QStringLiteral("GIF"), gifExportIcon, gifExportLabel);
    connect(videoIcon, &QToolButton::clicked, this, &ExportViewController::onVideo);
    connect(livePhotoIcon, &QToolButton::clicked, this, &ExportViewController::onLivePhoto);
    connect(gifExportIcon, &QToolButton::clicked, this, &ExportViewController::onGif);
    column->addLayout(formats);

    // `extra` sits right after the control, and the stretch at the end keeps both at the left
    // instead of spreading them over the row.
    auto row = [column](const QString& text, QWidget* control, QWidget* extra = nullptr) {
        auto* line = new QHBoxLayout;
        line->addWidget(rowTitle(text));
        line->addWidget(control);
        if (extra)
            line->addWidget(extra);
        line->addStretch();
        column->addLayout(line);
    };
    repetitionsStepper = new QSpinBox;
    // Set before the signal is connected: a new spin box holds 0, so this range moves it to 1, and
    // that change must not reach the handler. refresh() later adjusts the minimum and the step but
    // not the maximum of 20.
    repetitionsStepper->setRange(1, 20);
    repetitionsStepper->setButtonSymbols(QAbstractSpinBox::PlusMinus);
    repetitionsLabel = new QLabel;
    repetitionsLabel->setObjectName(QStringLiteral("value"));
    // valueChanged also fires when code sets the value, so changes made by refresh() are filtered
    // out here.
    connect(repetitionsStepper, &QSpinBox::valueChanged, this, [this] {
        if (!refreshing_)
            onRepetitionStepper();
    });
    row(QStringLiteral("REPEAT"), repetitionsStepper, repetitionsLabel);

    // FORWARD is index 0 and REVERSE is 1. Segmented controls need no `refreshing_` check, because
    // their callback runs on clicks only.
    directionControl = new ExportSegmentedControl({QStringLiteral("FORWARD"), QStringLiteral("REVERSE")});
    directionControl->onValueChanged = [this] { onDirection(); };
    row(QStringLiteral("DIRECTION"), directionControl);

    boomerangSwitch = new QCheckBox;
    // toggled, like valueChanged above, fires for setChecked() too and needs the same guard.
    connect(boomerangSwitch, &QCheckBox::toggled, this, [this] {
        if (!refreshing_)
            onBoomerang();
    });
    row(QStringLiteral("BOOMERANG"), boomerangSwitch);

    // Handlers pass on the index and not the number in the title: 12 is 0, 18 is 1, 24 is 2 and 30
    // is 3. Reordering or inserting a title changes what `options_` receives.
    frameRateControl = new ExportSegmentedControl(
        {QStringLiteral("12"), QStringLiteral("18"), QStringLiteral("24"), QStringLiteral("30")});
    frameRateControl->onValueChanged = [this] { onFrameRateControl(); };
    row(QStringLiteral("FRAMES PER SECOND"), frameRateControl);

    frameCountControl = new ExportSegmentedControl({QStringLiteral("50"), QStringLiteral("100")});
    frameCountControl->onValueChanged = [this] { onFrameCountControl(); };
    row(QStringLiteral("FRAMES"), frameCountControl);

    durationLabel = new QLabel;
    column->addWidget(durationLabel);
    column->addStretch();

    exportButton = new QPushButton(QStringLiteral("EXPORT"));
    exportButton->setObjectName(QStringLiteral("export"));
    connect(exportButton, &QPushButton::clicked, this, &ExportViewController::onExportVideo);
    column->addWidget(exportButton);
}

// Copies the state one way, from `options_` to the widgets. The flag has to stay set for the whole
// run, since a spin box or check box that changes midway would otherwise call its handler, alter
// `options_` and start a nested refresh().
void ExportViewController::refresh()
{
    refreshing_ = true;
    repetitionsLabel->setText(options_.repetitionsText);
    // The minimum goes in before the value, so the value is checked against the new limit. If the
    // box shows 1 and the minimum becomes 2, this call alone moves it to 2 and emits valueChanged,
    // which the flag suppresses.
    repetitionsStepper->setMinimum(options_.stepperMinimum);
    repetitionsStepper->setSingleStep(options_.stepperStep);
    repetitionsStepper->setValue(options_.stepperValue);
    repetitionsStepper->setEnabled(options_.stepperEnabled);
    boomerangSwitch->setChecked(options_.boomerangOn);
    boomerangSwitch->setEnabled(options_.boomerangEnabled);
    frameRateControl->setSelectedSegmentIndex(options_.frameRateSegment);
    frameRateControl->setEnabled(options_.frameRateEnabled);
    frameCountControl->setSelectedSegmentIndex(options_.frameCountSegment);
    frameCountControl->setEnabled(options_.frameCountEnabled);
    setAlpha(videoIcon, options_.videoAlpha);
    setAlpha(livePhotoIcon, options_.livePhotoAlpha);
    setAlpha(gifExportIcon, options_.gifAlpha);
    durationLabel->setText(options_.durationText);
    refreshing_ = false;
}

// A null icon, or one without an opacity effect, counts as 1.0, which is how a widget without an
// effect is drawn.
double ExportViewController::iconAlpha(const QToolButton* icon)
{
    const auto* effect = icon ? qobject_cast<const QGraphicsOpacityEffect*>(icon->graphicsEffect()) : nullptr;
    return effect ? effect->opacity() : 1.0;
}

// The preview is scaled only here, so `videoPreview` has to be set before the sheet is shown; a
// later change appears at the next show. An unset or null image leaves the label as it was.
void ExportViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (videoPreview && !videoPreview->isNull()) {
        // The fallback size serves a label that has no area yet. Within 640 by 300, a square
        // picture of 1000 by 1000 comes out as 300 by 300.
        const QSize room = videoPreviewView->size().isEmpty() ? QSize(640, 300) : videoPreviewView->size();
        videoPreviewView->setPixmap(QPixmap::fromImage(
            videoPreview->scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
}

// The style sheet gives the sheet itself no background, so it is filled here; child widgets paint
// on top afterwards.
void ExportViewController::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(28, 28, 30));
    QWidget::paintEvent(event);
}

// The refresh afterwards shows whatever the new value changed in `options_`, the repetitions text
// and the duration text included.
void ExportViewController::onRepetitionStepper()
{
    options_.onRepetitionStepper(repetitionsStepper->value());
    refresh();
}

// refresh() does not write to the direction control, so the click's own selection is what stays
// visible.
void ExportViewController::onDirection()
{
    options_.onDirection(directionControl->selectedSegmentIndex());
}

void ExportViewController::onBoomerang()
{
    options_.onBoomerang(boomerangSwitch->isChecked());
    refresh();
}

// A click gives 0 to 3. A direct call while no segment is selected passes -1.
void ExportViewController::onFrameRateControl()
{
    options_.onFrameRateControl(frameRateControl->selectedSegmentIndex());
    refresh();
}

void ExportViewController::onFrameCountControl()
{
    options_.onFrameCountControl(frameCountControl->selectedSegmentIndex());
    refresh();
}

// The icons are plain buttons without a checked state. Which format is chosen shows only through
// the alphas that refresh() copies from `options_`, and the same holds for the other two format
// handlers.
void ExportViewController::onVideo()
{
    options_.onVideo();
    refresh();
}

void ExportViewController::onLivePhoto()
{
    options_.onLivePhoto();
    refresh();
}

void ExportViewController::onGif()
{
    options_.onGif();
    refresh();
}

// Properties and delegate are copied into locals and the callback does not capture `this`, so it
// does not depend on the sheet still existing when it runs. The delegate is a raw pointer and must
// live until then; when it is null the sheet just closes.
void ExportViewController::onExportVideo()
{
    const VideoProperties properties = options_.properties();
    ExportVideoDelegate* target = delegate;
    platform::ui::Presenter::dismiss(this, false, [target, properties] {
        if (target)
            target->exportVideo(properties);
    });
}

// No callback is passed, so the delegate hears nothing of a plain close.
void ExportViewController::onClose()
{
    platform::ui::Presenter::dismiss(this, false);
}
