// The generative tools' shared state: the prompt history, the last prompt,
// the user's prompt ideas, the chosen image model, and the values one screen
// hands to the next. The persistent part lives in the user defaults; a
// stored value of the wrong type is copied under a backup key when loaded,
// so the next save does not destroy what this version cannot read.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

enum class IMAGE_MODELS {
    dalle = 0,
    sdxl = 1,
    leonardo = 2,
    leonardo_fast = 3,
    leonardo_anime = 4,
    flux = 5,
    luma = 6,
};

// The model for a raw value, or none outside 0...6.
std::optional<IMAGE_MODELS> imageModelFromRawValue(int rawValue);

enum class RENDER_ASPECT_RATIO {
    landscape = 0,
    portrait = 1,
    square = 2,
    landscape2 = 3,
    portrait2 = 4,
};

// "16:9", "9:16", "1:1", "4:3", "3:4"; a value outside the table counts as landscape.
QString aspectRatioText(int rawValue);

class KestruneUser {
public:
    static KestruneUser& shared();
    static void resetShared();

    QString promptHistory;
    bool updatePrompt = false;
    QString lastPrompt;
    std::optional<QUrl> tempFileURL;
    QStringList ideas;
    QImage tempImage;
    QString tempPrompt;
    int tempRemixID = 0;
    IMAGE_MODELS imageModel = IMAGE_MODELS::flux;
    bool isLoaded = false;

    // Restores the persistent fields; only the first call in a process does anything.
    void load();
    void savePrompt(const QString& prompt, bool force);
    void setPromptHistory(const QString& history);
    void addIdea(const QString& idea);
    bool removeIdea(const QString& idea);

    // The history is cut to this many characters (as the user sees them) when loaded.
    static constexpr int maximumHistoryCharacters = 50000;
};
