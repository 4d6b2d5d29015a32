// The sound screen's state and rules, without widgets: the frame settings
// (placeholder, 1995-character limit, create and busy titles), which prompt a
// create sends, the creativity slider's range, how an imported video is
// copied into the temporary folder, and the screen's phases.
//
// Phases: empty (no video yet; the drop picture shows), video loaded (the
// first frame and the file name show), showing a result (the looping player
// replaces the image view for good: a video brought in later changes the
// video sent and the file name only). The busy state lies over these and is
// the prompt frame's.
#pragma once

#include "ai/image/KestrunePromptFrame.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class KestruneAudioFlow {
public:
    static const QString startText;
    // What a create sends while the prompt view still shows the placeholder.
    static const QString defaultPrompt;
    static const QString createButtonTitle;
    static constexpr int promptLimit = 1995;
    static constexpr float defaultCreativity = 0.3f;
    static constexpr float minCreativity = 0.2f;
    static constexpr float maxCreativity = 0.9f;

    static QStringList busyTitles();
    static KestrunePromptFrame::Settings frameSettings();

    // The prompt a create sends for the prompt view's text: none (nothing is
    // sent) for 2 characters or fewer; the default prompt for the
    // placeholder; a text over the limit keeps limit − 1 characters.
    static std::optional<QString> soundPrompt(const QString& viewText);

    static float clampedCreativity(float value);
    // "Creativity: 0.30"
    static QString creativityText(float value);

    // Copies the video at `source` into `folder` under its own file name,
    // replacing a file of that name, and answers the copy's path; a file
    // already there is used as it is. When the copy fails the source path is
    // answered unchanged. Any thread.
    static QString copyVideoToTemp(const QString& source, const QString& folder);

    enum class Phase { empty, videoLoaded, showingResult };
    Phase phase() const;

    bool videoLoaded = false;
    // The video a create sends: the imported one, later the result.
    QUrl videoURL;
    // A result has been played; the image view stays hidden from then on.
    bool resultShown = false;

    void videoBroughtIn(const QUrl& url);
    void resultSaved(const QUrl& url);
};
