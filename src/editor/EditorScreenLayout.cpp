// The editor's screen layout, built in code: every outlet is made here with
// its class and a first frame for a 1200 × 800 window; the layout passes move
// and size them for the real window on every resize. No Qt layout manages
// these widgets: frames are set directly, as the layout passes expect.
#include "editor/MainViewController.h"

#include "canvas/view/Autoresizing.h"
#include "canvas/view/CanvasAreaClip.h"
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/SystemSymbol.h"
#include "widgets/controls/CategoryButton.h"
#include "widgets/controls/ToolIconButton.h"
#include "widgets/feedback/helpers/DrawerView.h"
#include "widgets/feedback/helpers/PDLSlider.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

#include <utility>

namespace {

// The design size that the literal frames below are worked out for. buildScreenLayout stores the
// same pair as builtSize_, and autoresizeScreen measures each window change against it, so
// changing it shifts both.
constexpr int kWidth = 1200;
constexpr int kHeight = 800;
constexpr int kToolbarHeight = 70;
// Room for a caption above each icon: the icons start at y 40 and are 44 high, so they end at 84
// and leave 12 pixels below them.
constexpr int kSceneToolbarHeight = 96;
constexpr int kSceneToolbarMinimumWidth = 622;

const QColor kPanelColour(0x16, 0x16, 0x19);
const QColor kCanvasColour(0x0E, 0x0E, 0x10);

// The parent owns the new view, and the frame is in the parent's coordinates. Qt puts a new child
// above its existing siblings, so the order of these calls is also the stacking order.
QWidget* panel(QWidget* parent, const QRect& frame, const QString& name)
{
    auto* view = new QWidget(parent);
    view->setObjectName(name);
    view->setGeometry(frame);
    return view;
}

QToolButton* symbolButton(QWidget* parent, const QRect& frame, const QString& symbol, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(platform::ui::systemSymbol(symbol));
    // The picture takes two thirds of the button in whole pixels: a 40 pixel button shows a 26
    // pixel icon, a 36 pixel one shows 24.
    button->setIconSize(QSize(frame.width() * 2 / 3, frame.height() * 2 / 3));
    button->setGeometry(frame);
    // A click leaves the keyboard focus where it was, so pressing a tool does not take key presses
    // away from the widget that had them.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel* label(QWidget* parent, const QRect& frame, const QString& text, int pointSize, const QString& name)
{
    auto* caption = new QLabel(text, parent);
    caption->setObjectName(name);
    caption->setGeometry(frame);
    QFont font = caption->font();
    font.setPointSizeF(pointSize);
    caption->setFont(font);
    // Only colours are set here. A font size in the style sheet would take precedence over the one
    // given through setFont just above.
    caption->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return caption;
}

// The frame goes through the constructor instead of a later setGeometry. The button also brings
// its own caption label, titleLabel2, which buildScreenLayout fills as soon as the icon exists.
ToolIconButton* toolIcon(QWidget* parent, const QRect& frame, const QString& name)
{
    auto* button = new ToolIconButton(frame, parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

CategoryButton* categoryButton(QWidget* parent, const QRect& frame, const QString& name)
{
    auto* button = new CategoryButton(frame, parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

PDLSlider* toolSlider(QWidget* parent, const QRect& frame, const QString& name)
{
    auto* bar = new PDLSlider(parent);
    bar->setObjectName(name);
    bar->setGeometry(frame);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

// Wraps content in a frameless area that moves sideways without visible bars. The scroller takes
// ownership of content, so callers make it without a parent, and they size it first: setWidget
// would otherwise give an unsized widget its size hint.
QScrollArea* horizontalScroller(QWidget* parent, const QRect& frame, QWidget* content, const QString& name)
{
    auto* scroller = new QScrollArea(parent);
    scroller->setObjectName(name);
    scroller->setGeometry(frame);
    scroller->setFrameShape(QFrame::NoFrame);
    // Switching the bar off only hides it. Its range and value still work, and that is how the
    // wheel handler of the scene toolbar moves the row.
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps its own width instead of being fitted to the viewport. A row wider than
    // the window can therefore scroll, and layoutSceneToolbar can set that width itself.
    scroller->setWidgetResizable(false);
    scroller->setWidget(content);
    scroller->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget, which turns the content's background filling on. Done earlier
    // it would be undone, and the strip would paint an opaque band over what lies behind it.
    content->setAutoFillBackground(false);
    return scroller;
}

} // namespace

// Makes the widgets from the back to the front, stores each in its outlet, then records how some
// of them follow the window. It is meant to run once per editor, before the layout passes: a
// second run would add a second set of widgets without removing the first.
void MainViewController::buildScreenLayout()
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kCanvasColour);
    setPalette(colours);
    // Only an editor without any area gets the default size; one that already has a size keeps it.
    if (width() <= 0 || height() <= 0)
        resize(kWidth, kHeight);
    // The frames use the design size even when the editor is already larger or smaller. Mixing in
    // width() or height() here would break autoresizeScreen, which assumes that each recorded
    // frame belongs to a 1200 × 800 editor.
    const int W = kWidth;
    const int H = kHeight;

    // The canvas fills the editor; every panel lies over it.
    auto* host = new CanvasHost(this);
    host->setObjectName(QStringLiteral("imageContainerView"));
    host->setGeometry(0, 0, W, H);
    host->setBackgroundBrush(kCanvasColour);
    imageContainerView = host;
    CanvasView* root = host->rootView();

    auto* backdrop = new CanvasImageView(root);
    backdrop->setFrame(root->bounds());
    backdrop->setAutoresizingMask(autoresizing::allFlags());
    backdrop->setContentMode(CanvasImageView::ContentMode::scaleToFill);
    // The backdrop covers the whole root view, so it must not take presses meant for the canvas.
    backdrop->setUserInteractionEnabled(false);
    backgroundImage = backdrop;

    auto* canvas = new CanvasImageView(root);
    // A 400 pixel square in the middle of the design size: its corner is at (400, 200), its centre
    // at (600, 400).
    canvas->setFrame(QRectF(W / 2.0 - 200, H / 2.0 - 200, 400, 400));
    canvas->setContentMode(CanvasImageView::ContentMode::scaleAspectFit);
    // Both outlets name the same view, so a change made through one is seen through the other.
    imageView = canvas;
    canvasView = canvas;
    // Layers that reach past the photo are cut at its edge on screen; the
    // selection handles are not.
    canvas->setClipsSubviewsOnScreen(true);

    // Made outside the canvas; the first load moves them into it.
    auto* second = new CanvasImageView(root);
    second->setFrame(canvas->frame());
    second->setContentMode(CanvasImageView::ContentMode::scaleAspectFit);
    second->setUserInteractionEnabled(false);
    imageView2 = second;
    auto* water = new CanvasImageView(root);
    water->setFrame(canvas->frame());
    water->setContentMode(CanvasImageView::ContentMode::scaleToFill);
    water->setUserInteractionEnabled(false);
    water->setHidden(true);
    imageView3 = water;

    // Top toolbar.
    auto* toolbar = panel(this, QRect(0, -6, W, kToolbarHeight + 6), QStringLiteral("toolbarView"));
    toolbarView = toolbar;
    // Positions inside the toolbar count from its own top, which lies 6 pixels above the window. A
    // button at y 20 therefore appears at y 14 of the editor, and the bar's lower edge falls at
    // 70.
    homeButton = symbolButton(toolbar, QRect(16, 20, 40, 40), QStringLiteral("folder"), QStringLiteral("homeButton"));
    displayModeButton =
        symbolButton(toolbar, QRect(64, 20, 40, 40), QStringLiteral("rectangle"), QStringLiteral("displayModeButton"));
    titleImage = label(toolbar, QRect(112, 24, 32, 32), QString(), 10, QStringLiteral("titleImage"));
    appTitle = label(toolbar, QRect(150, 26, 200, 28), QStringLiteral("Vistaloom"), 15, QStringLiteral("appTitle"));
    // Centred on the design width: x runs from 578 to 622 around 600. Undo ends at 528 and redo
    // starts at 672, so both keep 72 pixels from that centre.
    maskEditButton = symbolButton(toolbar, QRect(W / 2 - 22, 20, 44, 44), QStringLiteral("square.and.pencil"),
                                  QStringLiteral("maskEditButton"));
    undoIcon = symbolButton(toolbar, QRect(W / 2 - 112, 14, 40, 40), QStringLiteral("arrow.uturn.backward"),
                            QStringLiteral("undoIcon"));
    redoIcon = symbolButton(toolbar, QRect(W / 2 + 72, 14, 40, 40), QStringLiteral("arrow.uturn.forward"),
                            QStringLiteral("redoIcon"));
    zoomOutButton =
        symbolButton(toolbar, QRect(W - 330, 20, 36, 36), QStringLiteral("minus"), QStringLiteral("zoomOutButton"));
    zoomOneButton = symbolButton(toolbar, QRect(W - 290, 20, 36, 36),
                                 QStringLiteral("arrow.up.left.and.down.right.and.arrow.up.right.and.down.left"),
                                 QStringLiteral("zoomOneButton"));
    zoomInButton =
        symbolButton(toolbar, QRect(W - 250, 20, 36, 36), QStringLiteral("plus"), QStringLiteral("zoomInButton"));
    // The right-hand group steps by 48 pixels, a 40 pixel button and an 8 pixel gap: 1000, 1048,
    // 1096 and 1144. The last one ends at 1184, which leaves a margin of 16.
    layersIcon = symbolButton(toolbar, QRect(W - 200, 20, 40, 40), QStringLiteral("plus.square.on.square"),
                              QStringLiteral("layersIcon"));
    slidersIcon = symbolButton(toolbar, QRect(W - 152, 20, 40, 40), QStringLiteral("chart.bar.xaxis"),
                               QStringLiteral("slidersIcon"));
    // These connections are plain ones, not unique ones as in connectSceneToolbar. Repeating them
    // on the same buttons would run an action twice per click.
    connect(slidersIcon, &QToolButton::clicked, this, &MainViewController::onToolsIcon);
    connect(undoIcon, &QToolButton::clicked, this, &MainViewController::onUndo);
    connect(redoIcon, &QToolButton::clicked, this, &MainViewController::onRedo);
    connect(layersIcon, &QToolButton::clicked, this, &MainViewController::onLayers);
    // The folder button opens the home screen and the projects, as the
    // toolbar's Home tool does.
    connect(homeButton, &QToolButton::clicked, this, &MainViewController::onScenePro);
    showElementsIcon = symbolButton(toolbar, QRect(W - 104, 0, 40, 40), QStringLiteral("sparkles"),
                                    QStringLiteral("showElementsIcon"));
    showElementsIcon2 = symbolButton(toolbar, QRect(W - 104, 20, 40, 40), QStringLiteral("sparkles"),
                                     QStringLiteral("showElementsIcon2"));
    // Both library buttons share one column and one handler, so it makes no difference to the
    // action which of them is pressed.
    connect(showElementsIcon, &QToolButton::clicked, this, &MainViewController::onShowElements);
    connect(showElementsIcon2, &QToolButton::clicked, this, &MainViewController::onShowElements);
    saveIcon = symbolButton(toolbar, QRect(W - 56, 20, 40, 40), QStringLiteral("square.and.arrow.down"),
                            QStringLiteral("saveIcon"));
    connect(saveIcon, &QToolButton::clicked, this, &MainViewController::onSave);

    // Panels over the canvas, bottom up: the reference panel, the preset
    // panel, the two category bars and the element library.
    bottomPanel = panel(this, QRect(0, H - 130, W, 130), QStringLiteral("bottomPanel"));
    // Fills the gap between the top toolbar and the bottom panel: from y 70, 600 pixels high, down
    // to 670.
    templateContainer = panel(this, QRect(0, kToolbarHeight, W, H - kToolbarHeight - 130),
                              QStringLiteral("templateContainer"));
    // Mouse events pass through the container and its children to what lies beneath. A control
    // placed inside it would get no clicks while this attribute is set.
    templateContainer->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* filterBar = panel(this, QRect(0, H - 210, W, 210), QStringLiteral("filterCategoryView"));
    filterCategoryView = filterBar;
    // The list holds the addresses of the outlets, not their values, because the outlets are still
    // empty here and the loop below fills them. The order decides both the position and the number
    // in the object name.
    const QList<QPointer<CategoryButton>*> filterButtons = {&filterCategoryButton1, &filterCategoryButton2,
                                                            &filterCategoryButton3, &filterCategoryButton4,
                                                            &filterCategoryButton5};
    for (int i = 0; i < filterButtons.size(); ++i)
        *filterButtons[i] = categoryButton(filterBar, QRect(20 + i * 110, 10, 100, 36),
                                           QStringLiteral("filterCategoryButton%1").arg(i + 1));
    // Made after the category bar and laid over its lower part. The bar starts at 590 and this
    // view at 670, so the top 80 pixels with the category buttons stay uncovered.
    filtersView = panel(this, QRect(0, H - 130, W, 130), QStringLiteral("filtersView"));

    auto* elementBar = panel(this, QRect(0, H - 210, W, 210), QStringLiteral("elementCategoryView"));
    elementCategoryView = elementBar;
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("elementCategoryScrollView0"));
    // Sized before it goes into the scroller, which will not resize it. Six buttons at a step of
    // 110 end at x 670, so the strip has room to spare at the design width.
    strip->resize(W, 46);
    elementCategoryScrollView0 = strip;
    elementCategoryScrollView =
        horizontalScroller(elementBar, QRect(0, 0, W, 46), strip, QStringLiteral("elementCategoryScrollView"));
    const QList<QPointer<CategoryButton>*> elementButtons = {&categoryButton1, &categoryButton2, &categoryButton3,
                                                             &categoryButton4, &categoryButton5, &categoryButton6};
    for (int i = 0; i < elementButtons.size(); ++i)
        *elementButtons[i] =
            categoryButton(strip, QRect(20 + i * 110, 10, 100, 36), QStringLiteral("categoryButton%1").arg(i + 1));
    // Starts at 636, exactly where the 46 pixel category strip of the bar at 590 ends, so the two
    // meet without overlapping.
    elementsView = panel(this, QRect(0, H - 164, W, 164), QStringLiteral("elementsView"));

    // Tool strips at the right edge and the tool slider beside them.
    elementToolsView = panel(this, QRect(W - 85, 90, 88, H - 273), QStringLiteral("elementToolsView"));
    // The strip begins 85 pixels from the right edge but is 88 wide, so its last 3 pixels lie
    // outside the window.
    filterToolsView = panel(this, QRect(W - 85, 90, 88, H - 253), QStringLiteral("filterToolsView"));
    slider = toolSlider(this, QRect(80, H - 270, W - 160, 50), QStringLiteral("slider"));
    sliderLabel = label(this, QRect(W / 2 - 60, H - 300, 120, 24), QString(), 12, QStringLiteral("sliderLabel"));
    sliderLabel->setAlignment(Qt::AlignCenter);
    // An explicit hide is remembered by Qt. Without it the label would appear together with the
    // editor, since showing a parent shows the children that were not hidden themselves.
    sliderLabel->hide();
    skyVideoSlider = toolSlider(this, QRect(W / 2 - 380, H - 260, 760, 40), QStringLiteral("skyVideoSlider"));
    skyVideoSlider->hide();

    // Mask tools.
    auto* maskBar = panel(this, QRect(0, H - 200, W, 110), QStringLiteral("maskIconView"));
    maskIconView = maskBar;
    const QList<QPair<QPointer<ToolIconButton>*, QString>> maskIcons = {
        {&eraseMaskIcon, QStringLiteral("eraseMaskIcon")},
        {&restoreMaskIcon, QStringLiteral("restoreMaskIcon")},
        {&opacityMaskIcon, QStringLiteral("opacityMaskIcon")},
        {&softnessMaskIcon, QStringLiteral("softnessMaskIcon")},
        {&brushSizeMaskIcon, QStringLiteral("brushSizeMaskIcon")},
        {&resetMaskIcon, QStringLiteral("resetMaskIcon")},
        {&closeMaskSelection, QStringLiteral("closeMaskSelection")}};
    // A step of 80 from x 320: the first icon is at 320, the seventh at 800. The loop fills the
    // outlets, and the picture list below copies their pointers, so that list must be built after
    // it.
    for (int i = 0; i < maskIcons.size(); ++i)
        *maskIcons[i].first = toolIcon(maskBar, QRect(W / 2 - 280 + i * 80, 60, 40, 40), maskIcons[i].second);
    // The slider modes share their pictures with the element tools of the
    // same quantity.
    const QList<QPair<ToolIconButton*, QString>> maskPictures = {
        {eraseMaskIcon, QStringLiteral("icon-maskErase")},   {restoreMaskIcon, QStringLiteral("icon-maskRestore")},
        {opacityMaskIcon, QStringLiteral("icon-opacity")},   {softnessMaskIcon, QStringLiteral("icon-blur")},
        {brushSizeMaskIcon, QStringLiteral("icon-scaleXY")}, {resetMaskIcon, QStringLiteral("icon-elementReset")}};
    for (const auto& [icon, picture] : maskPictures)
        icon->setIcon(picture + QStringLiteral(".png"));
    // Nothing answers a press on the close cell; it stays out of sight.
    closeMaskSelection->hide();
    // The mask bar is stacked in three rows: the label from 0 to 22, the slider from 24 to 54 and
    // the icons from 60 to 100, inside a height of 110.
    maskSlider = toolSlider(maskBar, QRect(W / 2 - 300, 24, 600, 30), QStringLiteral("maskSlider"));
    maskSliderLabel = label(maskBar, QRect(W / 2 - 100, 0, 200, 22), QString(), 11, QStringLiteral("maskSliderLabel"));
    maskSliderLabel->setAlignment(Qt::AlignCenter);
    // Hides the whole mask group at once. Showing the bar again brings its children back, except
    // the close cell, which was hidden on its own.
    maskBar->hide();

    // Drawer with the three scene shortcuts.
    auto* drawer = new DrawerView(kPanelColour, this);
    drawer->setObjectName(QStringLiteral("drawerView"));
    // The drawer stands on the scene toolbar: it spans y 644 to 704, and 704 is where the 96 pixel
    // toolbar begins.
    drawer->setGeometry(W / 2 - 150, H - kSceneToolbarHeight - 60, 300, 60);
    drawerView = drawer;
    // The three buttons sit in the middle of three 100 pixel thirds, with their centres at 50, 150
    // and 250.
    layersSceneButton = symbolButton(drawer, QRect(30, 10, 40, 40), QStringLiteral("plus.square.on.square"),
                                     QStringLiteral("layersSceneButton"));
    skySceneButton =
        symbolButton(drawer, QRect(130, 10, 40, 40), QStringLiteral("photo"), QStringLiteral("skySceneButton"));
    filtersSceneButton = symbolButton(drawer, QRect(230, 10, 40, 40), QStringLiteral("wand.and.stars"),
                                      QStringLiteral("filtersSceneButton"));
    drawer->hide();

    // Scene toolbar at the bottom, scrolling when the window is narrow.
    auto* sceneIcons = new QWidget;
    sceneIcons->setObjectName(QStringLiteral("sceneToolbarView"));
    // The row never starts narrower than the minimum. Here the design width of 1200 wins over 622;
    // layoutSceneToolbar later widens the row if the captions need more.
    sceneIcons->resize(std::max(W, kSceneToolbarMinimumWidth), kSceneToolbarHeight);
    sceneToolbarView = sceneIcons;
    sceneToolbarScrollView = horizontalScroller(this, QRect(0, H - kSceneToolbarHeight, W, kSceneToolbarHeight),
                                                sceneIcons, QStringLiteral("sceneToolbarScrollView"));
    // The order matches sceneIconsInOrder, which the later layout passes use. A new icon has to be
    // added there and in connectSceneToolbar as well, or it keeps this first position and gets no
    // action.
    const QList<QPair<QPointer<ToolIconButton>*, QString>> sceneIconsList = {
        {&sceneProIcon, QStringLiteral("sceneProIcon")},
        {&sceneSkiesIcon, QStringLiteral("sceneSkiesIcon")},
        {&sceneElementsIcon, QStringLiteral("sceneElementsIcon")},
        {&sceneOverlaysIcon, QStringLiteral("sceneOverlaysIcon")},
        {&sceneWaterIcon, QStringLiteral("sceneWaterIcon")},
        {&sceneAdjustIcon, QStringLiteral("sceneAdjustIcon")},
        {&sceneImportIcon, QStringLiteral("sceneImportIcon")},
        {&sceneCropIcon, QStringLiteral("sceneCropIcon")},
        {&sceneFiltersIcon, QStringLiteral("sceneFiltersIcon")},
        {&sceneLensBlurIcon, QStringLiteral("sceneLensBlurIcon")},
        {&sceneTextIcon, QStringLiteral("sceneTextIcon")}};
    // Placed for a first pass; every layout pass spreads them over the width.
    const int step = sceneIcons->width() / sceneIconsList.size();
    // With eleven icons the step is 1200 / 11 = 109, so the first icon lands at x 32 and the last
    // at 1122.
    for (int i = 0; i < sceneIconsList.size(); ++i)
        *sceneIconsList[i].first =
            toolIcon(sceneIcons, QRect(i * step + (step - 44) / 2, 40, 44, 44), sceneIconsList[i].second);
    // Each tool's picture: "sceneSkiesIcon" shows "scene-skies.png".
    const QList<QPair<ToolIconButton*, QString>> pictures = {
        {sceneProIcon, QStringLiteral("scene-home")},         {sceneSkiesIcon, QStringLiteral("scene-skies")},
        {sceneElementsIcon, QStringLiteral("scene-elements")}, {sceneOverlaysIcon, QStringLiteral("scene-lensFlares")},
        {sceneWaterIcon, QStringLiteral("scene-water")},       {sceneAdjustIcon, QStringLiteral("scene-adjust")},
        {sceneImportIcon, QStringLiteral("scene-import")},     {sceneCropIcon, QStringLiteral("scene-crop")},
        {sceneFiltersIcon, QStringLiteral("scene-filters")},   {sceneLensBlurIcon, QStringLiteral("scene-lensBlur")},
        {sceneTextIcon, QStringLiteral("scene-text")}};
    // The list above copied the outlets' pointers, so it had to come after the loop that made the
    // icons. The icons are used here without a null check.
    for (const auto& [icon, picture] : pictures)
        icon->setIcon(picture + QStringLiteral(".png"));
    // The captions of the icons that the toolbar's set-up leaves alone, in
    // the size it gives the others.
    const QList<QPair<ToolIconButton*, QString>> layoutCaptions = {{sceneProIcon, QStringLiteral("Home")},
                                                                   {sceneSkiesIcon, QStringLiteral("Skies")},
                                                                   {sceneWaterIcon, QStringLiteral("Water")},
                                                                   {sceneImportIcon, QStringLiteral("Import")},
                                                                   {sceneTextIcon, QStringLiteral("Text")}};
    // These five icons and the six in setupSceneToolbar make up all eleven, each captioned in one
    // of the two places. An icon missing from both would get no caption text from either.
    for (const auto& [icon, caption] : layoutCaptions) {
        icon->titleLabel2->setText(platform::ui::localizedString(caption));
        // The 14 must agree with kCaptionPointSize in the toolbar's set-up, or the captions in one
        // row differ in size. The text width also matters: layoutSceneToolbar derives each icon's
        // slot from it.
        icon->titleLabel2->setFont(platform::ui::fontNamed(icon->fontName, 14));
    }
    showSceneIconsButton = symbolButton(this, QRect(16, H - 56, 40, 40), QStringLiteral("chevron.up"),
                                        QStringLiteral("showSceneIconsButton"));
    showSceneIconsButton->hide();
    // The button waits under the toolbar, which covers it while shown: a scrolled toolbar
    // would otherwise show it between its icons.
    showSceneIconsButton->stackUnder(sceneToolbarScrollView);
    sceneLabel = label(this, QRect(20, H - 240, 300, 26), QString(), 13, QStringLiteral("sceneLabel"));

    // Puts the canvas beneath all its siblings, including children the editor may have had before
    // this method ran.
    host->lower();
    // The canvas shows in the area the bars leave free, never under them.
    new CanvasAreaClip(host, {toolbarView, elementToolsView, filterToolsView, elementCategoryView, elementsView,
                              filterCategoryView, filtersView, maskIconView, sceneToolbarScrollView});

    // What the icon-only buttons are called: their tool tip and the name
    // assistive tools read.
    const QList<QPair<QAbstractButton*, const char*>> buttonNames = {
        {homeButton, "Projects"},
        {displayModeButton, "Show Sidebar"},
        {maskEditButton, "Mask"},
        {undoIcon, "Undo"},
        {redoIcon, "Redo"},
        {zoomOutButton, "Zoom Out"},
        {zoomOneButton, "Zoom to Fit"},
        {zoomInButton, "Zoom In"},
        {layersIcon, "Layers"},
        {slidersIcon, "Tools"},
        {showElementsIcon, "Library"},
        {showElementsIcon2, "Library"},
        {saveIcon, "Save"},
        {layersSceneButton, "Layers"},
        {skySceneButton, "Skies"},
        {filtersSceneButton, "Filters"},
        {showSceneIconsButton, "Show Scene Tools"}};
    sceneToolbarScrollView->setAccessibleName(platform::ui::localizedString(QStringLiteral("Scene Toolbar")));
    // The list takes the outlets' values as they stand now, which is why the naming comes after
    // the last button is made. The English words serve as the keys for the translation.
    for (const auto& [button, name] : buttonNames) {
        if (!button)
            continue;
        button->setAccessibleName(platform::ui::localizedString(QString::fromLatin1(name)));
        // The tool tip is read back from the accessible name, so both show the same translated
        // text.
        button->setToolTip(button->accessibleName());
    }

    // How each piece follows the editor's size: the toolbar and the bottom
    // panels stretch, the right-hand buttons keep their right margin, the
    // middle ones stay centred, everything at the bottom stays at the bottom.
    using F = AutoresizingFlag;
    const AutoresizingMask wide = F::flexibleWidth;
    // The side named as flexible absorbs the change. In a window 1400 wide the save button moves
    // from x 1144 to 1344 and keeps its 16 pixel margin on the right.
    const AutoresizingMask right = F::flexibleLeftMargin;
    // With both margins flexible the change is split between them. The mask button has 578 on
    // either side, so 200 more pixels of width move it to 678.
    const AutoresizingMask centred = F::flexibleLeftMargin | F::flexibleRightMargin;
    const AutoresizingMask bottom = F::flexibleTopMargin;
    // Until this is set autoresizeScreen returns at once, so a resize that arrives before the
    // screen is built does nothing.
    builtSize_ = QSize(W, H);
    autoresized_.clear();
    // Records the widget's frame at the moment of the call, so a widget must already stand at its
    // place for the design size. Null widgets are left out.
    auto follow = [this](QWidget* widget, AutoresizingMask mask, bool keepsY = false) {
        if (widget)
            autoresized_.append({widget, widget->geometry(), mask, keepsY});
    };
    follow(toolbarView, wide);
    for (QWidget* button : {static_cast<QWidget*>(maskEditButton), static_cast<QWidget*>(undoIcon),
                            static_cast<QWidget*>(redoIcon)})
        follow(button, centred);
    // These buttons are children of the toolbar, yet their frames are recomputed from the editor's
    // width. That works because the toolbar spans the full width and stretches by the same amount.
    for (QWidget* button : {zoomOutButton.data(), zoomOneButton.data(), zoomInButton.data(), layersIcon.data(),
                            slidersIcon.data(), showElementsIcon.data(), showElementsIcon2.data(), saveIcon.data()})
        follow(button, right);
    // Top and bottom margins stay at 70 and 130 and the height takes the rest: an editor 1000 high
    // gives a container of 800.
    follow(templateContainer, wide | F::flexibleHeight);
    // Keeps its height of 130 and moves with the lower edge: in an editor 1000 high it starts at
    // 870.
    follow(bottomPanel, wide | bottom);
    // Only the scroller widens. The strip inside keeps its width, because the scroller does not
    // resize its content.
    follow(elementCategoryScrollView, wide);
    follow(drawerView, centred | bottom);
    follow(sliderLabel, centred | bottom);
    // The bars, the strips, the sliders, the mask tools, the caption and the
    // scene toolbar are placed from the state by layoutScreen.
}

// Each pass starts from the recorded frame and the design size, not from the current geometry.
// Rounding errors therefore do not add up over many resizes, and a window that was made tiny gets
// its proper frames back.
void MainViewController::autoresizeScreen()
{
    if (builtSize_.isEmpty())
        return;
    // The const view keeps the loop from detaching, and so copying, a Qt container that is shared.
    for (const AutoresizedWidget& piece : std::as_const(autoresized_)) {
        if (!piece.widget)
            continue;
        QRect frame = autoresizing::resizedFrame(QRectF(piece.frame), QSizeF(builtSize_), QSizeF(size()), piece.mask)
                          .toRect();
        // For such a piece the vertical place it has now wins over the computed one. moveTop
        // shifts the frame without changing its height.
        if (piece.keepsY)
            frame.moveTop(piece.widget->y());
        // Overwrites the geometry set since the last pass, so a different placement for one of
        // these widgets has to be applied after this method.
        piece.widget->setGeometry(frame);
    }
}
