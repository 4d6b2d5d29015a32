// The screen all generative prompt screens are built on: a title, a page that
// scrolls vertically (source image, aspect buttons, prompt editor with its
// limit and error label, copy and clear, style icons, idea chips, create
// button), a header with close and window-size buttons and a bottom bar. The
// outlets are built in code and public, so a member screen lays out, hides
// or restyles what it does not use. The state behind them lives in a
// `KestrunePromptFrame` (`frame()`), which this widget shows.
//
// Hooks for a member screen (each has a working default):
// - `startCreate()`: after the create tap has put the button into its busy
//   look. The default reads the prompt view and calls `frame().accept(text)`
//   or `frame().reject("Please enter a prompt.")`; a screen without a prompt
//   overrides it (accept with an empty text, or reject with no message).
// - `startRequest()`: the member's request, 0.3 s after an accepted create.
//   Keep `frame().currentRequest()` with it and drop a reply for which
//   `frame().isCurrentRequest(number)` is false. Show the busy state here
//   (often `addCancelButton(parent)`).
// - `finishGeneration()`: call it (on the main thread) when the request ends;
//   an override does its own clean-up and then calls the base. Cancel ends
//   the request through it too, on the main-queue turn after the tap, with
//   `frame().createCancelled` already set.
// - `cancelCreate()`: the cancel button's action; an override calls the base.
// - `busyTitleShown()` / `createTitleRestored()`: right after the busy title
//   is set on a tap, and when `createButtonTitle` comes back 1.5 s later.
// - `importImage(image)`: a picture from the picker or from a drop, already
//   on the main thread; the default does nothing.
// - `setImageImportEnabled(true)`: a click on `imageView` opens the picker
//   and picture files dropped on the screen are imported (each read with a
//   size cap off the main thread; one that cannot be read is skipped).
// - `onInspiration()`: the default does nothing until the demo picker can be
//   shown from here; the demo answers are `demoImagesUsePrompt`,
//   `demoImagesEdit` and `demoImagesOpenEntry`.
// Member settings go into the constructor's `KestrunePromptFrame::Settings`.
//
// Input: Return (or Enter) without modifiers ends editing and inserts
// nothing; a long press on an idea chip is a 0.5 s hold or a right click,
// acting when the button is released. Haptics only count.
#pragma once

#include "ai/image/DemoImagesViewDelegate.h"
#include "ai/image/KestrunePromptFrame.h"
#include "media/KestrunePicker.h"
#include "widgets/controls/CollectionView.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <memory>

class KestruneDelegate;
class PDLEntry;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class SelectionFeedbackGenerator;
class TagCloudCollectionView;

class KestrunePromptScreen : public QWidget,
                             public CollectionViewDataSource,
                             public CollectionViewDelegate,
                             public KestrunePickerDelegate,
                             public DemoImagesViewDelegate {
    Q_OBJECT
public:
    explicit KestrunePromptScreen(KestrunePromptFrame::Settings settings, QWidget* parent = nullptr);
    ~KestrunePromptScreen() override;

    // The owner that presented the screen; may be absent.
    KestruneDelegate* delegate = nullptr;

    KestrunePromptFrame& frame() { return *frame_; }
    const KestrunePromptFrame& frame() const { return *frame_; }

    // Outlets ------------------------------------------------------------------
    QLabel* viewTitle = nullptr;
    QWidget* headerView = nullptr;
    QWidget* bottomView = nullptr;
    QScrollArea* homeScrollView = nullptr;
    QWidget* homeContentView = nullptr;
    QPushButton* expandWindowButton = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* importButton = nullptr;
    QLabel* imageView = nullptr;
    QPushButton* landscapeButton = nullptr;
    QPushButton* portraitButton = nullptr;
    QPushButton* squareButton = nullptr;
    QPushButton* landscapeButton2 = nullptr;
    QPushButton* portraitButton2 = nullptr;
    QWidget* textContainer = nullptr;
    QPlainTextEdit* textView = nullptr;
    QLabel* promptCountLabel = nullptr;
    QLabel* promptErrorLabel = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* promptHistory = nullptr;
    QLabel* stylesLabel = nullptr;
    QWidget* stylesView = nullptr;
    QLabel* ideasLabel = nullptr;
    QWidget* promptsView = nullptr;
    QPushButton* inspirationButton = nullptr;
    QLabel* createLabel = nullptr;
    QPushButton* createButton = nullptr;
    // Exists while a request shows its cancel button.
    QPointer<QPushButton> cancelButton;

    // Prompt view font, in points.
    QString fontName = QStringLiteral("Avenir-Light");
    double fontSize = 16;
    double defaultFontSize = 16;
    double maxFontSize = 20;
    double minFontSize = 13;

    // The aspect choice (RENDER_ASPECT_RATIO raw value).
    int aspectRatio = 0;

    // Styles row and idea cloud.
    QScrollArea* styleTypesScrollView = nullptr;
    QList<QPushButton*> styleIcons;
    TagCloudCollectionView* collectionView = nullptr;
    QStringList ideas;

    SelectionFeedbackGenerator* feedbackGenerator = nullptr;

    // The view loads the first time the screen is shown (or when asked):
    // menu state, styles row, idea cloud, placeholder, fonts, borders.
    bool isViewLoaded() const { return loaded_; }
    void loadViewIfNeeded();

    // The prompt view's text as it stands (the placeholder included).
    QString promptText() const;
    // Puts a prompt into the view (font at the default size, white text) and
    // runs the limit and the font fit, as a prompt from another screen does.
    void setPromptText(const QString& text);

    // Actions -----------------------------------------------------------------
    void onSend();
    virtual void cancelCreate();
    void onClose();
    void onCopy();
    void onClear();
    void onImport();
    virtual void onInspiration();
    void onPromptHistory();
    void onExpandWindow();
    void onStyleType(QPushButton* sender);
    void setAspect(int aspect);
    void dismissKeyboard();

    // Frame steps.
    void updateAspectButtons();
    void setupStylesBar();
    virtual void loadIdeas();
    void setupIdeasCloud();
    void highlightStyleIcon(int tag);
    void presentImagePicker();
    void ideaTapped(int index);
    // A long press (0.5 s hold or right click) on the chip at `index`.
    void ideaLongPressed(int index);
    void addIdeaAlert();
    void confirmDeleteIdea(const QString& idea);
    void setImageImportEnabled(bool enabled);
    bool isImageImportEnabled() const { return imageImportEnabled_; }
    // Reads each local picture file of a drop off the main thread and hands
    // what decodes to `importImage` on the main queue. Answers whether the
    // drop holds anything to read.
    bool importDroppedFiles(const QList<QUrl>& urls);
    // Largest picture file a drop reads (bytes).
    static constexpr qint64 maximumDroppedFileBytes = 256LL * 1024 * 1024;
    // Adds a 50 × 50 cancel button centred in `parent` that runs `cancelCreate`.
    QPushButton* addCancelButton(QWidget* parent);

    // Demo picker answers.
    void demoImagesUsePrompt(const QString& prompt) override;
    void demoImagesEdit(const QImage& image, const QString& prompt) override;
    void demoImagesOpenEntry(const std::shared_ptr<PDLEntry>& entry) override;

    // Member hooks (see the top of this file).
    virtual void startCreate();
    virtual void startRequest() {}
    virtual void finishGeneration();
    virtual void busyTitleShown() {}
    virtual void createTitleRestored() {}
    virtual void importImage(const QImage& image) { Q_UNUSED(image); }

    // KestrunePickerDelegate: the image goes to `importImage` on the main queue.
    void importPhoto(const QImage& image) override;

    // Collection view (the idea cloud).
    int numberOfItemsInSection(CollectionView* view, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* view, IndexPath indexPath) override;
    void didSelectItemAtIndexPath(CollectionView* view, IndexPath indexPath) override;

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

protected:
    // The frame's load steps; a member adds its own after calling this.
    virtual void viewDidLoad();
    // `imageView` shows `display` scaled to fit at the screen's pixel ratio; a null one clears it.
    void showFitted(const QImage& display);
    // Hides or shows the tab bar of the root tab bar that presents this screen, if any.
    void setTabBarHidden(bool hidden);
    // A viewer's answers handed on to the owner once this screen is gone.
    void dismissThenUseImage(const QImage& picture, const QString& prompt);
    void dismissThenOpenProject(const std::shared_ptr<PDLEntry>& entry);
    void dismissThenCreateVideo(const QImage& picture);
    // The create button's title with a letter spacing of 1 point.
    virtual void setKernedTitle(const QString& title);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // The prompt view changed (typed, pasted, set by code): limit, then font.
    void textViewDidChange();
    // Applies the frame's state to the create button and labels.
    void showFrameState();

private:
    void buildViews();
    void layoutStylesAndModels();
    void fitFont();
    void applyPromptFont(double size);

    std::unique_ptr<KestrunePromptFrame> frame_;
    bool loaded_ = false;
    bool imageImportEnabled_ = false;
    bool applyingText_ = false;
    // The chip under a held mouse button and when the hold began (seconds
    // on the dispatch clock).
    int heldChip_ = -1;
    double holdStart_ = 0;
};
