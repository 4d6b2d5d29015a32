/*
 * Collects source frames, a preset and a prompt, starts a video job from them and plays the
 * finished video. The entries live in logic_, and refresh(), refreshPromptText() and
 * refreshPresetSelection() bring the widgets into line with it. The job lives in model_, whose
 * change signals lead back into modelPresetIDChanged(), modelTempImageChanged(), jobStateChanged()
 * and jobFailed(). Code that changes logic_ has to refresh the widgets afterwards, and to rebuild
 * the frame wells if isTransform() flipped. visibleNow_ and playbackGeneration_ tie playback to
 * the time the screen is shown.
 */
#include "ai/screens/CreateVideoView.h"

#include "ai/screens/CreateVideoViewFrameLook.h"
#include "ai/screens/KestruneVideoView.h"
#include "ai/screens/VideoPresetButton.h"
#include "ai/screens/VideoPresetsView.h"
#include "ai/video/ModelManager.h"
#include "catalogue/KestruneData.h"
#include "common/Coordinator.h"
#include "common/SharedConstants.h"
#include "media/ImportImageButton.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LoopingPlayerView.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "widgets/controls/DotGalaxy.h"

#include <QAbstractTextDocumentLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int standardInset = 16;

bool isTablet() { return platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad; }

// Style sheet form of a colour, with the components as 0 to 255 and the opacity as a fraction:
// Qt::gray at 0.7 gives "rgba(160, 160, 164, 0.7)". The alpha of `colour` itself is ignored, so a
// caller that wants it passes alphaF().
QString rgba(const QColor& colour, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(alpha);
}

// A horizontal scroll view without indicators over `content`.
QScrollArea* horizontalScroller(QWidget* content, QWidget* parent)
{
    auto* scroller = new QScrollArea(parent);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps its own size and is not stretched to the viewport, so its layout has to
    // set that size; both callers use QLayout::SetFixedSize for this.
    scroller->setWidgetResizable(false);
    scroller->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroller->setWidget(content);
    // The screen's black shows through (setting the widget turns its fill on).
    scroller->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroller;
}

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 12));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(QColor(Qt::gray), 0.7)));
    const int inset = isTablet() ? 10 : 0;
    label->setContentsMargins(inset, inset, inset, inset);
    return label;
}

QPushButton* symbolButton(const QString& symbol, const QColor& colour, double opacity, int size,
                          platform::ui::SymbolWeight weight, QWidget* parent)
{
    QColor ink = colour;
    ink.setAlphaF(float(opacity));
    auto* button = new QPushButton(platform::ui::systemSymbol(symbol, ink, weight), QString(), parent);
    button->setIconSize(QSize(size, size));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    return button;
}

// The rounded field behind the prompt: black at 0.7, a thin grey outline.
class PromptBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 0.5 wide pen reaches 0.25 to either side of its path, so insetting the box by 0.25
        // keeps the whole outline inside the widget instead of having half of it cut off.
        const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        painter.setPen(QPen(QColor(Qt::gray), 0.5));
        painter.setBrush(QColor(0, 0, 0, 179));
        painter.drawRoundedRect(box, 20, 20);
    }
};

// A capsule outline around a text button.
QPushButton* capsuleButton(const QString& text, const QString& font, double size, const QColor& textColour,
                           double outlineOpacity, int horizontalInset, int verticalInset, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(platform::ui::fontNamed(font, size));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    // The style sheet needs the radius as a number, so the height is worked out from the font
    // first and then fixed: a font height of 20 with an inset of 10 gives 40 and a radius of 20.
    // Integer halving rounds down, 41 giving 20, so two corner arcs never need more than the
    // height.
    const int height = QFontMetrics(button->font()).height() + 2 * verticalInset;
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent;"
                                         " border: 1px solid %2; border-radius: %3px; padding: %4px %5px; }"
                                         "QPushButton:pressed { background: rgba(255, 255, 255, 0.1); }")
                              .arg(rgba(textColour, textColour.alphaF()), rgba(QColor(Qt::white), outlineOpacity))
                              .arg(height / 2)
                              .arg(verticalInset)
                              .arg(horizontalInset));
    button->setFixedHeight(height);
    return button;
}

} // namespace

// Builds the sections from top to bottom, then connects to the shared model and shows its present
// state, since a job may already be running when the screen is made. The refresh calls come last
// because they touch widgets from several build steps.
CreateVideoView::CreateVideoView(QWidget* parent) : QWidget(parent), model_(&ModelManager::shared())
{
    setObjectName(QStringLiteral("CreateVideoView"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::Base, Qt::black);
    setPalette(black);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(isTablet() ? 60 : 30);
    buildHeader(outer);

    scrollView = new QScrollArea(this);
    scrollView->setObjectName(QStringLiteral("scrollView"));
    scrollView->setFrameShape(QFrame::NoFrame);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, standardInset);
    column->setSpacing(standardInset);
    buildFrames(column);
    buildResult(column);
    buildPrompt(column);
    buildCreate(column);
    buildPresetHeader(column);
    buildPresetRow(column);
    buildCameraMovements(column);
    column->addStretch(1);
    scrollView->setWidget(content);
    outer->addWidget(scrollView, 1);

    // Three of the signals share one slot: jobStateChanged() reads the whole state afresh, so it
    // does not matter which of them arrives first.
    if (model_) {
        connect(model_.data(), &ModelManager::presetIDChanged, this, &CreateVideoView::modelPresetIDChanged);
        connect(model_.data(), &ModelManager::tempImageChanged, this, &CreateVideoView::modelTempImageChanged);
        connect(model_.data(), &ModelManager::isLoadingChanged, this, &CreateVideoView::jobStateChanged);
        connect(model_.data(), &ModelManager::isCompleteChanged, this, &CreateVideoView::jobStateChanged);
        connect(model_.data(), &ModelManager::videoURLChanged, this, &CreateVideoView::jobStateChanged);
        connect(model_.data(), &ModelManager::isErrorChanged, this, &CreateVideoView::jobFailed);
    }
    shownState_ = state();
    refresh();
    refreshPromptHeight();
}

CreateVideoView::~CreateVideoView() = default;

// Building ---------------------------------------------------------------------------------

void CreateVideoView::buildHeader(QVBoxLayout* outer)
{
    auto* row = new QHBoxLayout;
    const bool tablet = isTablet();
    row->setContentsMargins(tablet ? 40 : 2, tablet ? 50 : 2, tablet ? 40 : 2, 0);
    titleImage = new QLabel(this);
    titleImage->setObjectName(QStringLiteral("titleImage"));
    const QImage title = platform::Resources::shared().image(QStringLiteral("kestrune_title.png"));
    if (!title.isNull()) {
        // At most 200 wide, keeping its aspect ratio.
        const QImage shown = title.width() > 200
                                 ? title.scaledToWidth(200, Qt::SmoothTransformation)
                                 : title;
        titleImage->setPixmap(QPixmap::fromImage(shown));
    }
    row->addStretch(1);
    row->addWidget(titleImage);
    row->addStretch(1);
    outer->addLayout(row);
}

// The wells and the busy overlay share one grid cell, so the overlay, as the later child, is drawn
// over them. The wells are children of frameRow_, which means that rebuilding them cannot put a
// new well on top of the overlay.
void CreateVideoView::buildFrames(QVBoxLayout* column)
{
    framesSection = new QWidget(this);
    framesSection->setObjectName(QStringLiteral("framesSection"));
    auto* stack = new QGridLayout(framesSection);
    stack->setContentsMargins(0, 0, 0, 0);

    frameRow_ = new QWidget(framesSection);
    frameRowLayout_ = new QHBoxLayout(frameRow_);
    frameRowLayout_->setContentsMargins(0, 0, 0, 0);
    frameRowLayout_->setSpacing(0);
    stack->addWidget(frameRow_, 0, 0);

    // Over the row while a job runs: the dot cloud, with the cancel button
    // at its top-right corner.
    busyOverlay = new QWidget(framesSection);
    busyOverlay->setObjectName(QStringLiteral("busyOverlay"));
    auto* overlay = new QGridLayout(busyOverlay);
    overlay->setContentsMargins(0, 0, 0, 0);
    busyAnimation = new DotGalaxy(busyOverlay);
    busyAnimation->setMaximumHeight(int(busyAnimationMaxHeight));
    overlay->addWidget(busyAnimation, 0, 0);
    cancelButton = symbolButton(QStringLiteral("xmark.circle"), Qt::white, 0.8, 26, platform::ui::SymbolWeight::thin,
                                busyOverlay);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setFixedSize(26 + 40, 26 + 40);
    overlay->addWidget(cancelButton, 0, 0, Qt::AlignTop | Qt::AlignRight);
    stack->addWidget(busyOverlay, 0, 0);
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        if (model_)
            model_->cancelVideoJob();
    });

    column->addWidget(framesSection);
    rebuildFrameButtons();
}

// Makes one well for each title logic_ gives, the first bound to logic_.image and a later one to
// logic_.image2. The pictures are held in logic_, so throwing the wells away and making new ones
// loses none of them.
void CreateVideoView::rebuildFrameButtons()
{
    // The parent is the holder made below; deleting it takes the button and the button's effect
    // along. deleteLater() puts this off until control is back in the event loop, so a rebuild
    // called from a signal handler does not destroy a widget still in use.
    for (ImportImageButton* button : std::as_const(frameButtons))
        button->parentWidget()->deleteLater();
    // takeAt() gives up ownership of the layout item, so it is deleted here; that does not delete
    // the widget it stood for.
    while (QLayoutItem* item = frameRowLayout_->takeAt(0))
        delete item;
    frameButtons.clear();
    frameLooks_.clear();

    const QStringList titles = logic_.frameTitles();
    for (qsizetype i = 0; i < titles.size(); ++i) {
        auto* holder = new QWidget(frameRow_);
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        auto* button = new ImportImageButton(titles.at(i), logic_.imageHeight, holder);
        button->setObjectName(i == 0 ? QStringLiteral("firstFrameButton") : QStringLiteral("lastFrameButton"));
        // The caption is painted; screen readers get it as the well's name.
        button->setAccessibleName(titles.at(i));
        holderLayout->addWidget(button);
        auto* look = new CreateVideoViewFrameLook(button);
        button->setGraphicsEffect(look);
        frameRowLayout_->addWidget(holder, 1);
        frameButtons.append(button);
        frameLooks_.append(look);

        // The two-way binding of the frame with the button.
        const std::optional<QImage>& bound = i == 0 ? logic_.image : logic_.image2;
        // Set before the connection is made, so that showing the stored picture cannot run the
        // handler below in the middle of the rebuild.
        button->setImportedImage(bound.value_or(QImage()));
        // The handler captures the index and picks the member when it runs. A null picture clears
        // the frame to nullopt, and refresh() then updates the create button.
        connect(button, &ImportImageButton::importedImageChanged, this, [this, i](const QImage& picture) {
            std::optional<QImage>& frame = i == 0 ? logic_.image : logic_.image2;
            frame = picture.isNull() ? std::nullopt : std::optional<QImage>(picture);
            refresh();
        });
    }
}

void CreateVideoView::buildResult(QVBoxLayout* column)
{
    resultSection = new QWidget(this);
    resultSection->setObjectName(QStringLiteral("resultSection"));
    auto* stack = new QVBoxLayout(resultSection);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->setAlignment(Qt::AlignHCenter);
    // The player itself is made when the first result shows.
    savedLabel = new QLabel(QStringLiteral("Video saved to photos library."), resultSection);
    savedLabel->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 14));
    savedLabel->setStyleSheet(QStringLiteral("color: gray;"));
    savedLabel->setAlignment(Qt::AlignCenter);
    stack->addWidget(savedLabel, 0, Qt::AlignHCenter);
    importButton = capsuleButton(QStringLiteral("Import"), QStringLiteral("Avenir-Light"), 14, Qt::white, 0.5, 24, 10,
                                 resultSection);
    importButton->setObjectName(QStringLiteral("importButton"));
    auto* importHolder = new QWidget(resultSection);
    auto* importLayout = new QHBoxLayout(importHolder);
    importLayout->setContentsMargins(2, 2, 2, 2);
    importLayout->addWidget(importButton);
    viewerButton = capsuleButton(QStringLiteral("View Video"), QStringLiteral("Avenir-Light"), 14, Qt::white, 0.5, 24,
                                 10, resultSection);
    viewerButton->setObjectName(QStringLiteral("viewerButton"));
    importLayout->addWidget(viewerButton);
    stack->addWidget(importHolder, 0, Qt::AlignHCenter);
    connect(importButton, &QPushButton::clicked, this, &CreateVideoView::returnToFrames);
    connect(viewerButton, &QPushButton::clicked, this, &CreateVideoView::openViewer);
    column->addWidget(resultSection);
}

void CreateVideoView::buildPrompt(QVBoxLayout* column)
{
    auto* inset = new QHBoxLayout;
    inset->setContentsMargins(standardInset, 0, standardInset, 0);
    promptContainer = new PromptBackground(this);
    promptContainer->setObjectName(QStringLiteral("promptContainer"));
    auto* grid = new QGridLayout(promptContainer);
    grid->setContentsMargins(0, 0, 0, 0);

    promptField = new QPlainTextEdit(promptContainer);
    promptField->setObjectName(QStringLiteral("promptField"));
    promptField->setPlaceholderText(CreateVideoViewLogic::startText());
    promptField->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 15));
    promptField->setFrameShape(QFrame::NoFrame);
    promptField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    promptField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    promptField->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: white; }"));
    promptField->document()->setDocumentMargin(0);
    QPalette text = promptField->palette();
    text.setColor(QPalette::PlaceholderText, QColor(142, 142, 147));
    promptField->setPalette(text);
    grid->addWidget(promptField, 0, 0);
    // Replaces the zero margins set above. The right side is 16 + 24 = 40 wide, which leaves 8
    // between the text and the 32 wide copy and clear buttons that lie along that edge.
    grid->setContentsMargins(standardInset, standardInset, standardInset + 24, standardInset);

    copyButton = symbolButton(QStringLiteral("doc.on.doc"), Qt::gray, 0.8, 18, platform::ui::SymbolWeight::regular,
                              promptContainer);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    clearButton = symbolButton(QStringLiteral("xmark.circle.fill"), Qt::gray, 0.8, 18,
                               platform::ui::SymbolWeight::regular, promptContainer);
    clearButton->setObjectName(QStringLiteral("clearButton"));
    for (QPushButton* button : {copyButton, clearButton})
        button->setFixedSize(18 + 14, 18 + 14);
    // The two buttons are not in the grid, so eventFilter() has to place them.
    promptContainer->installEventFilter(this);
    connect(copyButton, &QPushButton::clicked, this, &CreateVideoView::copyPrompt);
    connect(clearButton, &QPushButton::clicked, this, &CreateVideoView::clearPrompt);
    connect(promptField, &QPlainTextEdit::textChanged, this, [this] {
        // Text typed by the user goes to logic_; text put in by refreshPromptText() came from
        // there and is not written back.
        if (!settingPrompt_)
            logic_.textInput = promptField->toPlainText();
        refreshPromptHeight();
    });
    // Wrapping can change the number of lines with no edit, for example when the field gets
    // narrower, so the layout's own size signal adjusts the height as well.
    connect(promptField->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF&) { refreshPromptHeight(); });

    inset->addWidget(promptContainer);
    column->addLayout(inset);
}

void CreateVideoView::buildCreate(QVBoxLayout* column)
{
    auto* inset = new QHBoxLayout;
    inset->setContentsMargins(standardInset, 0, standardInset, 0);
    createButton = new QPushButton(QStringLiteral("CREATE VIDEO"), this);
    createButton->setObjectName(QStringLiteral("createButton"));
    createButton->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Book"), 13));
    createButton->setCursor(Qt::PointingHandCursor);
    createButton->setFocusPolicy(Qt::NoFocus);
    // Twice the 20px radius in the style below, so the ends are half circles; the two have to
    // change together.
    createButton->setFixedHeight(40);
    createButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QColor teal = tealAccent();
    createButton->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none;"
                                               " border-radius: 20px; }"
                                               "QPushButton:pressed { background: %2; }"
                                               "QPushButton:disabled { color: %3; background: %4; }")
                                    .arg(teal.name(), teal.darker(120).name(), rgba(QColor(Qt::white), 0.4),
                                         rgba(teal, 0.4)));
    connect(createButton, &QPushButton::clicked, this, &CreateVideoView::createVideo);
    inset->addWidget(createButton);
    column->addLayout(inset);
}

void CreateVideoView::buildPresetHeader(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(sectionTitle(QStringLiteral("VIDEO FX"), this));
    row->addStretch(1);
    gridButton = symbolButton(QStringLiteral("square.grid.3x3.fill"), Qt::white, 0.5, 18,
                              platform::ui::SymbolWeight::regular, this);
    gridButton->setObjectName(QStringLiteral("gridButton"));
    gridButton->setAccessibleName(QStringLiteral("All Presets"));
    gridButton->setToolTip(gridButton->accessibleName());
    gridButton->setFixedSize(18 + 2 * standardInset, 18 + 2 * standardInset);
    row->addWidget(gridButton);
    row->addSpacing(isTablet() ? 20 : 6);
    connect(gridButton, &QPushButton::clicked, this, &CreateVideoView::showPresets);
    column->addLayout(row);
}

void CreateVideoView::buildPresetRow(QVBoxLayout* column)
{
    presetRowContent_ = new QWidget;
    presetRowContent_->setObjectName(QStringLiteral("presetRow"));
    presetRowLayout_ = new QHBoxLayout(presetRowContent_);
    presetRowLayout_->setSpacing(8);
    presetRowLayout_->setSizeConstraint(QLayout::SetFixedSize);
    const int side = isTablet() ? 30 : 10;
    presetRowLayout_->setContentsMargins(side, 0, side, 20);
    presetScroll = horizontalScroller(presetRowContent_, this);
    presetScroll->setObjectName(QStringLiteral("presetScroll"));
    // The last 20 is the bottom margin of the row, so the height holds a card with its insets and
    // that margin.
    presetScroll->setFixedHeight(int(VideoPresetButton::pictureHeight + 2 * VideoPresetButton::outerInset) + 20);
    column->addWidget(presetScroll);
    rebuildPresetRow();
}

// Makes the cards anew from the current catalogue. presetButtons and presetButtonIDs_ are filled
// together, so index i means the same preset in both; refreshPresetSelection() and presetButton()
// depend on that.
void CreateVideoView::rebuildPresetRow()
{
    const QList<VideoPresetType>& catalogue = KestruneData::shared().videoPresetTypes;
    presetCatalogueSize_ = catalogue.size();
    for (VideoPresetButton* button : std::as_const(presetButtons))
        button->deleteLater();
    presetButtons.clear();
    presetButtonIDs_.clear();
    for (const VideoPresetType& preset : CreateVideoViewLogic::presetRow(catalogue)) {
        // The preset is captured by value: the list from presetRow() is gone after this loop,
        // while the callback is still needed for later clicks.
        auto* button = new VideoPresetButton(preset.name, preset.iconPath, preset.presetID == logic_.presetID,
                                             [this, preset] { selectPreset(preset); }, presetRowContent_);
        presetRowLayout_->addWidget(button);
        presetButtons.append(button);
        presetButtonIDs_.append(preset.presetID);
    }
}

void CreateVideoView::buildCameraMovements(QVBoxLayout* column)
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(sectionTitle(QStringLiteral("Camera Movements"), this));
    header->addStretch(1);
    column->addLayout(header);

    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("cameraMovements"));
    auto* rows = new QVBoxLayout(chips);
    rows->setContentsMargins(standardInset, 0, standardInset, standardInset);
    rows->setSpacing(16);
    rows->setSizeConstraint(QLayout::SetFixedSize);
    const auto [even, odd] = CreateVideoViewLogic::cameraMovementRows(KestruneData::shared().promptDetails);
    const QStringList phrases[2] = {even, odd};
    for (int r = 0; r < 2; ++r) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (const QString& phrase : phrases[r]) {
            QPushButton* chip = capsuleButton(phrase, QStringLiteral("Avenir"), 14, QColor(255, 255, 255, 179), 0.25,
                                              20, 10, chips);
            connect(chip, &QPushButton::clicked, this, [this, phrase] { appendCameraMovement(phrase); });
            row->addWidget(chip);
            cameraChips[r].append(chip);
        }
        row->addStretch(1);
        rows->addLayout(row);
    }
    QScrollArea* scroller = horizontalScroller(chips, this);
    scroller->setObjectName(QStringLiteral("cameraScroll"));
    // Replaces the centring from horizontalScroller(), so that short rows start at the left under
    // their heading.
    scroller->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    chips->adjustSize();
    // With the vertical bar switched off, the area has to be tall enough for both rows, so it
    // takes its height from the content.
    scroller->setFixedHeight(chips->sizeHint().height());
    column->addWidget(scroller);
}

// Operations --------------------------------------------------------------------------------

void CreateVideoView::prepareOnAppear()
{
    Coordinator::shared().setMenuState(MenuState::editModeText);
    // The catalogue may have been read after this screen was made.
    if (presetCatalogueSize_ != KestruneData::shared().videoPresetTypes.size()) {
        rebuildPresetRow();
        refreshPresetSelection();
    }
    // The model's flag is a one-time request to open the grid. It is cleared before showPresets()
    // so that the next appearance of the screen does not open the grid again.
    if (model_ && model_->showVideoPresets()) {
        logic_.showPresetsView = true;
        model_->setShowVideoPresets(false);
        showPresets();
    }
}

// The frames are rebuilt only if the choice flipped isTransform(), which is why the old answer is
// read before logic_ changes; otherwise the wells stay in place with their pictures.
void CreateVideoView::selectPreset(const VideoPresetType& preset)
{
    const bool wasTransform = logic_.isTransform();
    logic_.selectPreset(preset, KestruneData::shared().videoPresetTypes);
    if (wasTransform != logic_.isTransform())
        rebuildFrameButtons();
    refreshPromptText();
    refresh();
}

void CreateVideoView::applyPreset()
{
    const bool wasTransform = logic_.isTransform();
    logic_.applyPreset(KestruneData::shared().videoPresetTypes);
    if (wasTransform != logic_.isTransform())
        rebuildFrameButtons();
    refreshPromptText();
    refresh();
}

// logic_ decides whether a job can be started: no request means that nothing happens. The provider
// in the request picks the model call; the pika call takes neither a last frame nor a duration, so
// those two are passed on only for the other one.
void CreateVideoView::createVideo()
{
    const std::optional<CreateVideoViewLogic::JobRequest> request = logic_.jobRequest();
    if (!request || !model_)
        return;
    if (request->provider == CreateVideoViewLogic::JobRequest::Provider::pika)
        model_->createVideoPika(request->image, request->prompt, request->effect);
    else
        model_->createVideoPixverse(request->image, request->lastFrame, request->prompt, request->duration,
                                    request->effect);
}

// Edits made by buttons go through logic_ first, and refreshPromptText() then copies the outcome
// into the field, so the two hold the same text.
void CreateVideoView::appendCameraMovement(const QString& phrase)
{
    logic_.appendCameraMovement(phrase);
    refreshPromptText();
}

void CreateVideoView::clearPrompt()
{
    logic_.clearPrompt();
    refreshPromptText();
}

void CreateVideoView::copyPrompt()
{
    platform::ui::Pasteboard::general().setData(logic_.textInput.toUtf8(), QStringLiteral("public.plain-text"));
}

// Does nothing without a model, a video address or a player. The player exists only after
// refresh() has shown a result on a visible screen, so that call has to come first.
void CreateVideoView::startLoopingPlayback()
{
    if (!model_ || model_->videoURL().isEmpty() || !player)
        return;
    player->setSource(model_->videoURL());
    player->play();
}

// pausePlayer() comes first so that a delayed start still waiting is called off too. Nothing is
// shown or hidden here; the screen follows the model's signals.
void CreateVideoView::returnToFrames()
{
    pausePlayer();
    if (model_)
        model_->cancelVideoJob();
}

void CreateVideoView::openViewer()
{
    if (!model_ || model_->videoURL().isEmpty())
        return;
    auto* viewer = new KestruneVideoView();
    viewer->videoURL = model_->videoURL();
    platform::ui::Presenter::present(viewer, this, popupSheet());
}

// Opens the preset grid unless presetsView already points to one, so two quick clicks do not stack
// two grids. logic_.showPresetsView is set either way and goes back to false when the grid reports
// that it was dismissed.
void CreateVideoView::showPresets()
{
    logic_.showPresetsView = true;
    if (presetsView)
        return;
    auto* grid = new VideoPresetsView(QStringLiteral("VIDEO FX"));
    presetsView = grid;
    connect(grid, &VideoPresetsView::dismissed, this, [this] { logic_.showPresetsView = false; });
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::fullScreen;
    options.animated = true;
    // Only a card, the close button or Escape (as the close button) closes the grid.
    options.userDismissible = false;
    // The escape action is kept in the presentation options and might be called when the grid is
    // already gone; the guarded pointer then makes it do nothing.
    QPointer<VideoPresetsView> shown(grid);
    options.escapeAction = [shown] {
        if (shown)
            shown->dismiss();
    };
    platform::ui::Presenter::present(grid, this, options);
}

// Following the job model ------------------------------------------------------------------

void CreateVideoView::modelPresetIDChanged()
{
    if (!model_)
        return;
    const bool wasTransform = logic_.isTransform();
    logic_.setPresetID(model_->presetID(), KestruneData::shared().videoPresetTypes);
    if (wasTransform != logic_.isTransform())
        rebuildFrameButtons();
    refreshPromptText();
    refresh();
    // The choice came from the model, so its card may be out of sight in the row. selectPreset()
    // does not scroll, as the card was just clicked there.
    centrePresetRow(model_->presetID());
}

void CreateVideoView::modelTempImageChanged()
{
    if (!model_)
        return;
    const bool wasTransform = logic_.isTransform();
    logic_.takeTempImage(model_->tempImage(), KestruneData::shared().videoPresetTypes);
    // A rebuild already reads logic_.image into the new first well. Without one the existing well
    // still shows the old picture, so it is given the new one here, or a null image if there is
    // none.
    if (wasTransform != logic_.isTransform())
        rebuildFrameButtons();
    else if (!frameButtons.isEmpty())
        frameButtons.first()->setImportedImage(logic_.image.value_or(QImage()));
    refreshPromptText();
    refresh();
}

void CreateVideoView::jobStateChanged()
{
    // Only the step into or out of the finished state touches the player. Loading, completion and
    // address arrive as separate signals, so this may run several times for one job; comparing
    // with shownState_ starts the playback once.
    const CreateVideoViewLogic::State now = state();
    const bool resultShownBefore = shownState_ == CreateVideoViewLogic::State::finished;
    shownState_ = now;
    refresh();
    const bool resultShown = now == CreateVideoViewLogic::State::finished;
    // A result that arrives while the screen is hidden is not started here; showEvent() schedules
    // it.
    if (resultShown && !resultShownBefore && visibleNow_)
        schedulePlayback();
    else if (!resultShown && resultShownBefore)
        pausePlayer();
}

void CreateVideoView::jobFailed()
{
    // A failed job says why, once, on the screen the user is looking at.
    if (!model_ || !model_->isError() || !visibleNow_)
        return;
    auto* alert = new platform::ui::ActionSheet(QStringLiteral("Error"), model_->errorMessage(),
                                                platform::ui::ActionSheet::Style::alert);
    alert->addAction(QStringLiteral("OK"), platform::ui::ActionSheet::ActionStyle::defaultStyle);
    alert->present(this);
}

// Without a model there is no job to follow, so the screen counts as ready.
CreateVideoViewLogic::State CreateVideoView::state() const
{
    if (!model_)
        return CreateVideoViewLogic::State::ready;
    return CreateVideoViewLogic::state(model_->isLoading(), model_->isComplete(), !model_->videoURL().isEmpty());
}

// Showing the state -------------------------------------------------------------------------

void CreateVideoView::refresh()
{
    // The flags are read afresh from the model on each call, so this can run after any change and
    // as often as needed. With no model all three are false.
    const bool loading = model_ && model_->isLoading();
    const bool complete = model_ && model_->isComplete();
    const bool hasVideo = model_ && !model_->videoURL().isEmpty();
    framesSection->setVisible(CreateVideoViewLogic::showsFrames(complete));
    busyOverlay->setVisible(loading);
    const bool resultShown = CreateVideoViewLogic::showsResult(complete, hasVideo);
    // The player is made when a result is first seen, not for a screen that
    // is never shown (a media player is not free to make).
    if (resultShown && !player && isVisible()) {
        // Once made, the player is kept for later results. Index 0 puts it above the saved label;
        // the cast holds because buildResult() gives the section a QVBoxLayout. The size is set at
        // once, as no resize event need follow.
        player = new platform::ui::LoopingPlayerView(resultSection);
        player->setObjectName(QStringLiteral("player"));
        static_cast<QVBoxLayout*>(resultSection->layout())->insertWidget(0, player, 0, Qt::AlignHCenter);
        layoutResultPlayer();
    }
    resultSection->setVisible(resultShown);
    refreshFrames();
    createButton->setEnabled(logic_.createEnabled(loading));
    refreshPresetSelection();
}

// Blur follows the job, while opacity and enabling follow logic_. Looks and buttons share their
// index, as rebuildFrameButtons() fills both lists together.
void CreateVideoView::refreshFrames()
{
    const bool loading = model_ && model_->isLoading();
    for (qsizetype i = 0; i < frameButtons.size(); ++i) {
        frameLooks_.at(i)->setBlurRadius(loading ? blurRadius : 0);
        frameLooks_.at(i)->setOpacity(logic_.frameOpacity());
        frameButtons.at(i)->setEnabled(logic_.framesEnabled());
    }
}

// Equal text returns early, because setPlainText() would reset the cursor and the undo history for
// nothing. After new text the cursor stands behind the last character, so the user can type on.
void CreateVideoView::refreshPromptText()
{
    if (promptField->toPlainText() == logic_.textInput)
        return;
    settingPrompt_ = true;
    promptField->setPlainText(logic_.textInput);
    promptField->moveCursor(QTextCursor::End);
    settingPrompt_ = false;
}

// QPlainTextEdit's layout gives the document height in lines, not pixels, so the figure serves as
// a count. With 3 lines shown and a line spacing of 20, the container gets 3 * 20 + 32 + 8 = 100.
void CreateVideoView::refreshPromptHeight()
{
    // Visual lines of the text (wrapped lines count), between 3 and 10.
    const int lines = int(std::ceil(promptField->document()->documentLayout()->documentSize().height()));
    const int shown = logic_.shownLines(std::max(1, lines));
    const int lineHeight = promptField->fontMetrics().lineSpacing();
    const int height = shown * lineHeight + 2 * standardInset + 8;
    // Skips the call when nothing changes: a new height lays out the field again, which can signal
    // a size change and lead back here.
    if (promptContainer->height() != height || promptContainer->minimumHeight() != height)
        promptContainer->setFixedHeight(height);
}

void CreateVideoView::refreshPresetSelection()
{
    for (qsizetype i = 0; i < presetButtons.size(); ++i)
        presetButtons.at(i)->setSelected(presetButtonIDs_.at(i) == logic_.presetID);
}

CreateVideoViewFrameLook* CreateVideoView::frameLook(int index) const
{
    return index >= 0 && index < frameLooks_.size() ? frameLooks_.at(index) : nullptr;
}

// Gives nullptr for a preset that has no card in the row, which callers have to check.
VideoPresetButton* CreateVideoView::presetButton(qint64 presetID) const
{
    const qsizetype at = presetButtonIDs_.indexOf(presetID);
    return at < 0 ? nullptr : presetButtons.at(at);
}

// Scrolls the row so that the preset's card is in the middle, as far as the ends allow; a preset
// without a card leaves the row as it is. While the screen is hidden the widths may not be final,
// so the id is also kept in pendingCentre_: resizeEvent() tries again, and showEvent() does so a
// last time and clears it.
void CreateVideoView::centrePresetRow(qint64 presetID)
{
    VideoPresetButton* button = presetButton(presetID);
    if (!button)
        return;
    if (!isVisible())
        pendingCentre_ = presetID;
    // Cards just added have no position until the layout has run, so it is run now, before x() and
    // the widths are read.
    presetRowContent_->adjustSize();
    presetRowLayout_->activate();
    QScrollBar* bar = presetScroll->horizontalScrollBar();
    const int value = CreateVideoViewLogic::centredScrollValue(button->x(), button->width(),
                                                               presetScroll->viewport()->width(),
                                                               presetRowContent_->width());
    bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
}

void CreateVideoView::layoutResultPlayer()
{
    if (!player)
        return;
    // Aspect ratio 1.5, fitted to the screen's width and the frames' height band.
    const int available = std::max(1, scrollView->viewport()->width() - 2 * standardInset);
    // A viewport of 392 leaves 360 after the insets, giving 360 by 240. One of 1000 leaves 968,
    // whose height of 645 is cut to 480, and the width then follows from the height as 720.
    const int height = std::min(int(std::lround(available / 1.5)), 480);
    player->setFixedSize(int(std::lround(height * 1.5)), height);
}

// Starts playback after playbackDelay, provided the result is still on show by then. Each call and
// each pausePlayer() raises playbackGeneration_: scheduled as 4, then paused to 5, the late
// callback finds 5, not 4, and gives up. The guarded pointer covers a screen deleted during the
// wait.
void CreateVideoView::schedulePlayback()
{
    const unsigned generation = ++playbackGeneration_;
    QPointer<CreateVideoView> self(this);
    platform::Dispatch::mainAfter(playbackDelay, [self, generation] {
        if (!self || self->playbackGeneration_ != generation || !self->visibleNow_
            || self->state() != CreateVideoViewLogic::State::finished)
            return;
        self->startLoopingPlayback();
    });
}

// Works without a player too: raising the count alone calls off a waiting start.
void CreateVideoView::pausePlayer()
{
    ++playbackGeneration_;
    if (player)
        player->pause();
}

// Events -----------------------------------------------------------------------------------

void CreateVideoView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a minimised window being restored;
    // the screen was not newly opened then, and hideEvent() ignores the counterpart.
    if (event->spontaneous())
        return;
    // The order matters from here on: refresh() makes the player that the playback scheduled below
    // needs, and prepareOnAppear() may rebuild the preset row, so the centring waits until after
    // it.
    visibleNow_ = true;
    refresh();
    prepareOnAppear();
    refreshPromptHeight();
    if (pendingCentre_) {
        const qint64 id = *pendingCentre_;
        pendingCentre_.reset();
        centrePresetRow(id);
    }
    if (state() == CreateVideoViewLogic::State::finished)
        schedulePlayback();
}

void CreateVideoView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // While this is false, jobStateChanged() starts no playback and jobFailed() shows no alert.
    visibleNow_ = false;
    pausePlayer();
}

void CreateVideoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Both depend on the width: the player is fitted to it, and a narrower prompt wraps into more
    // lines.
    layoutResultPlayer();
    refreshPromptHeight();
    if (pendingCentre_)
        centrePresetRow(*pendingCentre_);
}

bool CreateVideoView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == promptContainer && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        // The clear button at the top-right corner, the copy button at the bottom-right.
        const QRect box = promptContainer->rect();
        // QRect::right() is x + width - 1, hence the + 1: in a container 300 wide right() is 299,
        // and a 32 wide button lands at 268, flush with the edge.
        clearButton->move(box.right() + 1 - clearButton->width(), 0);
        copyButton->move(box.right() + 1 - copyButton->width(), box.bottom() + 1 - copyButton->height());
        clearButton->raise();
        copyButton->raise();
    }
    // The event is only watched, not swallowed, so the container still handles it.
    return QWidget::eventFilter(watched, event);
}
