/*
 * Turns the screen's raw input into what a request needs: view text into a prompt, a picked video
 * into a temporary copy. The static helpers touch no member state, while `videoBroughtIn` and
 * `resultSaved` record the current video and `phase` derives the screen's state from their two
 * flags.
 */
#include "ai/screens/KestruneAudioFlow.h"

#include "platform/log/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

const QString KestruneAudioFlow::startText = QStringLiteral("[Optional] Describe the audio");
const QString KestruneAudioFlow::defaultPrompt = QStringLiteral("sound effects");
const QString KestruneAudioFlow::createButtonTitle = QStringLiteral("CREATE SOUND FX");

QStringList KestruneAudioFlow::busyTitles()
{
    return {QStringLiteral("Generating Audio..."), QStringLiteral("Making Noise..."), QStringLiteral("Volume Up...")};
}

KestrunePromptFrame::Settings KestruneAudioFlow::frameSettings()
{
    KestrunePromptFrame::Settings settings;
    settings.startText = startText;
    settings.promptLimit = promptLimit;
    settings.createButtonTitle = createButtonTitle;
    settings.busyTitles = busyTitles();
    return settings;
}

// The length test runs first, then the placeholder test, so the placeholder is never sent as a
// prompt. At the limit of 1995 the text passes whole; 1996 characters are cut to 1994.
std::optional<QString> KestruneAudioFlow::soundPrompt(const QString& viewText)
{
    const int count = KestrunePromptFrame::characterCount(viewText);
    if (count <= 2)
        return std::nullopt;
    if (viewText == startText)
        return defaultPrompt;
    if (count > promptLimit)
        return KestrunePromptFrame::firstCharacters(viewText, promptLimit - 1);
    return viewText;
}

float KestruneAudioFlow::clampedCreativity(float value) { return std::clamp(value, minCreativity, maxCreativity); }

QString KestruneAudioFlow::creativityText(float value)
{
    return QStringLiteral("Creativity: ") + QString::asprintf("%.2f", double(value));
}

QString KestruneAudioFlow::copyVideoToTemp(const QString& source, const QString& folder)
{
    const QFileInfo from(source);
    const QString destination = QDir(folder).filePath(from.fileName());
    // The picker's compressed copy already lies there: removing the
    // "old" file would remove the video itself.
    if (QFileInfo(destination).absoluteFilePath() == from.absoluteFilePath() && from.isFile())
        return destination;
    QString error;
    // The order matters: `QFile::copy` never overwrites, so the folder must exist and the older
    // file must be gone before it runs. The first step to fail skips the rest.
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("the temporary folder cannot be made");
    } else if (QFile::exists(destination) && !QFile::remove(destination)) {
        error = QStringLiteral("an older file of that name cannot be removed");
    } else if (QFile in(source); !in.copy(destination)) {
        error = in.errorString();
    }
    if (!error.isEmpty()) {
        platform::debugLog(QStringLiteral("Error copying video to temp directory: ") + error);
        return source;
    }
    platform::debugLog(QStringLiteral("Video copied to temp: ") + destination);
    return destination;
}

KestruneAudioFlow::Phase KestruneAudioFlow::phase() const
{
    // `resultShown` is tested first because nothing here clears it: a video brought in after a
    // result changes `videoURL`, but the phase stays `showingResult`.
    if (resultShown)
        return Phase::showingResult;
    return videoLoaded ? Phase::videoLoaded : Phase::empty;
}

void KestruneAudioFlow::videoBroughtIn(const QUrl& url)
{
    videoURL = url;
    videoLoaded = true;
}

void KestruneAudioFlow::resultSaved(const QUrl& url)
{
    // The result becomes the input of the next create, so sounds can be generated again from it.
    videoURL = url;
    resultShown = true;
}
