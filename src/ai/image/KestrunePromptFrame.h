// What the generative prompt screens share, without widgets: which prompt a
// create accepts and how it is cut, the limit while typing, the idea list
// and which chips can be deleted, the style choice, and the create button's
// way from Idle to Busy and back with its delays on the dispatch clock.
// `KestrunePromptScreen` shows this state; each member screen starts its own
// request when `startRequest` fires and ends it with `finishGeneration`.
//
// Character counts are what the user sees as characters (grapheme
// clusters), so no cut ever splits an emoji or an accented letter.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class PromptDetail;
class StyleType;

class KestrunePromptFrame {
public:
    struct Settings {
        // Placeholder of the prompt view; never accepted as a prompt.
        QString startText;
        int promptLimit = 4000;
        QString createButtonTitle;
        // Titles the create button shows while busy, one picked at random.
        QStringList busyTitles;
    };

    // What the create button shows.
    struct CreateButtonLook {
        bool enabled = true;
        double alpha = 1.0;
        // The busy spinner (tag 999 on the button).
        bool spinner = false;
        QString title;
        bool operator==(const CreateButtonLook&) const = default;
    };

    // Idle: nothing runs. Starting: a create was accepted and the request
    // starts 0.3 s after the tap. Busy: the member's request runs.
    enum class Phase { idle, starting, busy };

    explicit KestrunePromptFrame(Settings settings);
    ~KestrunePromptFrame();
    KestrunePromptFrame(const KestrunePromptFrame&) = delete;
    KestrunePromptFrame& operator=(const KestrunePromptFrame&) = delete;

    const Settings& settings() const { return settings_; }
    // A member whose limit follows a choice (the prompt-to-image screen's
    // model) changes it here; the next create and the next typed change use it.
    void setPromptLimit(int limit) { settings_.promptLimit = limit; }

    // --- Characters ---------------------------------------------------------
    static int characterCount(const QString& text);
    // The first `count` characters of `text` (all of it when shorter).
    static QString firstCharacters(const QString& text, int count);

    // --- Acceptance ---------------------------------------------------------
    // The prompt a create with `viewText` in the prompt view sends: accepted
    // when it has more than 2 characters and is not the placeholder; longer
    // than the limit, it keeps limit − 1 characters. Empty when not accepted.
    QString validatedPrompt(const QString& viewText) const;

    // --- Limit while typing -------------------------------------------------
    // The text the prompt view keeps after the user changed it to `text`:
    // over the limit it keeps limit − 6 characters and the limit label
    // ("4000 char limit") shows for 1 s; otherwise `text` unchanged.
    QString limitTypedText(const QString& text);
    bool limitLabelVisible() const { return limitLabelVisible_; }
    QString limitLabelText() const;

    // --- Ideas --------------------------------------------------------------
    // "+" first, then the user's ideas in their order, then the catalogue's
    // ideas of category 0 in catalogue order.
    static QStringList ideaList(const QStringList& userIdeas, const QList<PromptDetail>& details);
    // The prompt view's text after a tap on `idea` ("+" aside): the idea
    // replaces the placeholder, or follows the text after a space.
    QString textWithIdea(const QString& viewText, const QString& idea) const;
    // Whether the chip at `index` of the idea list can be deleted: only the
    // user's own ideas, never "+" (index 0) nor a catalogue idea.
    static bool canDeleteIdea(const QStringList& ideaList, int index, const QStringList& userIdeas);
    // The description of the "DELETE" alert.
    static QString deleteIdeaText(const QString& idea);

    // --- Styles -------------------------------------------------------------
    // Style 0 stands for no style.
    int styleID = 0;
    // The chosen style's prompt keys; empty for no style.
    QString styleKeys;
    // Chooses the style whose icon has `tag`: its keys from the first record
    // with that id (empty when none has it).
    void chooseStyle(int tag, const QList<StyleType>& styles);
    void clearStyle();

    // --- Create and busy state ----------------------------------------------
    // The accepted prompt of the last create, or a prompt another screen put
    // into the view.
    QString prompt;
    // Set by cancel, cleared when a create starts; the member's request
    // consults it.
    bool createCancelled = false;
    // A result has been shown at least once.
    bool isComplete = false;

    Phase phase() const { return phase_; }
    const CreateButtonLook& createButton() const { return button_; }
    bool promptErrorVisible() const { return errorVisible_; }
    QString promptErrorText() const { return errorText_; }

    // The create tap: the button is disabled and takes its busy look with a
    // random busy title (the title returns 1.5 s later); `createCancelled` is
    // cleared and the error label hidden. The caller then decides with
    // `accept` or `reject`.
    void onSend();
    // The create goes ahead: `prompt` becomes `acceptedPrompt` and the request
    // starts 0.3 s later (`startRequest`).
    void accept(const QString& acceptedPrompt);
    // No request starts: `message` (when not empty) shows for 1.5 s and the
    // button returns to Idle 0.5 s after the tap.
    void reject(const QString& message);
    // Shows `message` in the error label for 1.5 s.
    void showPromptError(const QString& message);
    // Cancel: on the next main-queue turn `createCancelled` is set and the
    // request ends (`finishRequested` when set, else `finishGeneration`). The
    // request itself runs on; its late reply finds `isCurrentRequest` false.
    void cancelCreate();
    // Ends the request: the button Idle, the cancel button gone.
    void finishGeneration();

    // A number for the running request; a reply whose number is no longer
    // current (cancelled, or a newer create started) must change nothing.
    quint64 currentRequest() const { return request_; }
    bool isCurrentRequest(quint64 request) const { return request == request_ && phase_ == Phase::busy; }

    // Hooks ----------------------------------------------------------------
    // The member's request, 0.3 s after an accepted create.
    std::function<void()> startRequest;
    // Cancel ends the request through this when set (a screen's own end of
    // the busy state, which calls `finishGeneration`).
    std::function<void()> finishRequested;
    // The request ended by cancel or by `finishGeneration`.
    std::function<void()> generationFinished;
    // Anything shown changed (button look, labels).
    std::function<void()> changed;
    // The random source of the busy titles: an index below `count`.
    std::function<int(int count)> randomIndex;

private:
    void notify();
    void setIdleLook();

    Settings settings_;
    Phase phase_ = Phase::idle;
    CreateButtonLook button_;
    bool errorVisible_ = false;
    QString errorText_;
    bool limitLabelVisible_ = false;
    quint64 request_ = 0;
    // Delayed steps hold a weak reference, so a closed screen ignores them.
    std::shared_ptr<KestrunePromptFrame*> self_;
};

// The prompt view's font size after a change of its text. `contentHeight`
// answers the height of the laid-out text at a size. Too tall: shrink by one
// point at a time until it fits, never below `minSize`. Otherwise grow one
// point at a time while the content is shorter than the view's height minus
// twice the size, never above `maxSize`, keeping the last size that fits.
double fitFontSize(double fontSize, double viewHeight, double minSize, double maxSize,
                   const std::function<double(double size)>& contentHeight);
