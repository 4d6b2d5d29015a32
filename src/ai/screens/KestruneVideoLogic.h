// The image-to-video screen's decisions, without widgets: which prompt a
// create sends, how a start image is framed, which provider makes a video of
// the chosen length, whether a handed-over image is taken while a job is
// stored as running, where the cancel button goes, the idea chips and the
// screen's state (what it shows, and whether a job keeps it busy).
//
// The prompt limit, the cut while typing and the create button's busy look
// are the prompt frame's (`KestrunePromptFrame`); this class only adds what
// the video screen decides differently.
#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "ai/image/KestrunePromptFrame.h"

class PromptDetail;

class KestruneVideoLogic {
public:
    // Placeholder of the prompt view.
    static QString startText();
    static constexpr int promptLimit = 500;
    static QString createButtonTitle();
    // One of them, picked at random, while a create starts.
    static QStringList busyTitles();
    // The frame's settings for this screen.
    static KestrunePromptFrame::Settings frameSettings();

    // Seconds on the dispatch clock.
    static constexpr double loadCheckDelay = 1.0;
    static constexpr double appearCheckDelay = 0.1;
    // Blur radius of the start image while a job runs.
    static constexpr double busyBlurRadius = 10;
    // Gap between the cancel button's centre and the create button's left edge.
    static constexpr int cancelButtonOffset = 30;

    // --- Prompt -------------------------------------------------------------
    // The prompt a create sends for `viewText`: empty for the placeholder or
    // 2 characters or fewer; a text of `promptLimit` characters or more keeps
    // its first `promptLimit` − 1.
    static QString sentPrompt(const KestrunePromptFrame& frame, const QString& viewText);

    // --- Start image --------------------------------------------------------
    enum class Orientation { portrait, landscape };
    // Taller than wide is portrait; square and wider are landscape.
    static Orientation orientation(const QSize& size);
    // 768 × 1280 for portrait, 1280 × 768 for landscape.
    static QSize startImageSize(Orientation orientation);
    // The image filled (centred, overflow cropped) into its frame; null when
    // it cannot be drawn.
    static QImage preparedStartImage(const QImage& image);
    // A handed-over image is refused while the stored job status reads
    // "PENDING", "RUNNING" or "Generating".
    static bool takesImageWhileStatus(const QString& status);

    // --- Jobs ---------------------------------------------------------------
    enum class Provider { pixverse, runway };
    // 5 s videos come from pixverse through the shared job model; any other
    // length from runway, which the screen runs itself.
    static Provider provider(int duration);
    // The cancel button beside the create button (both in the create
    // button's parent): a square as high as the create button, centred 30
    // points left of its left edge, level with its centre.
    static QRect cancelButtonFrame(const QRect& createButtonFrame);

    // --- Ideas --------------------------------------------------------------
    // "+" first, then the user's ideas in their order, then the catalogue's
    // ideas of category 1 in catalogue order.
    static QStringList ideaList(const QStringList& userIdeas, const QList<PromptDetail>& details);
    // The prompt view's text after a tap on `idea`: the idea replaces the
    // placeholder or an empty view, else follows the text after ", ".
    static QString textWithIdea(const QString& viewText, const QString& idea);

    // --- State --------------------------------------------------------------
    enum class Content { placeholder, image, video };
    enum class State { idle, ready, busy, showingVideo };

    State state() const;
    Content content() const { return content_; }
    bool isBusy() const { return busy_; }
    // The busy state waits on the shared job model (a pixverse job, or one it
    // restored), so the model's end of loading ends it too.
    bool waitsOnJobModel() const { return busy_ && waitsOnModel_; }
    // Extend is enabled when a video is shown and disabled again by every
    // new start image (a dropped one too, though the video stays).
    bool extendEnabled() const { return extendEnabled_; }

    // A start image was set: it shows in place of the video.
    void startImageSet();
    // A dropped start image: taken for the next create, but a video being
    // shown stays.
    void startImageDropped();
    // The busy state begins; `onJobModel` when the shared job model runs the job.
    void busyStarted(bool onJobModel);
    void busyEnded();
    void videoShown();
    // Cancel: the start image shows again.
    void cancelled();

private:
    Content content_ = Content::placeholder;
    bool busy_ = false;
    bool waitsOnModel_ = false;
    bool extendEnabled_ = false;
};
