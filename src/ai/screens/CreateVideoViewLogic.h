// The video effects screen's state and decisions, without widgets: which
// preset fills the screen and how, what "CREATE VIDEO" starts (pixverse with
// one or two frames, pika with the preset's prompt in front, or nothing),
// the prompt editing, the camera-movement phrases, which presets the preset
// row shows, how the frames look for the chosen model, when create is
// enabled, and which sections the screen shows for the job model's flags.
//
// The field names are the screen's own; the widget (`CreateVideoView`) holds
// one of these and redraws from it after every change.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class PromptDetail;
class VideoPresetType;

class CreateVideoViewLogic {
public:
    // Placeholder of the prompt field.
    static QString startText();
    // Names and models that change the screen's behaviour.
    static QString noneName() { return QStringLiteral("None"); }
    static QString transformName() { return QStringLiteral("Transform"); }
    static QString pixverseModel() { return QStringLiteral("pixverse"); }
    static QString pikaModel() { return QStringLiteral("pika"); }
    static QString veo3Model() { return QStringLiteral("veo3"); }
    // The preset the preset row never shows.
    static constexpr qint64 hiddenPresetID = 1;
    // Seconds of a pixverse video made here.
    static constexpr int pixverseDuration = 5;
    // Camera-movement phrases are the prompt details of this category.
    static constexpr qint64 cameraMovementCategory = 1;

    // --- State --------------------------------------------------------------
    bool showPresetsView = false;
    QString textInput;
    std::optional<QImage> image;
    std::optional<QImage> image2;
    qint64 presetID = 0;
    QString effect_name = QStringLiteral("None");
    QString effect = QStringLiteral("None");
    QString ai_model = QStringLiteral("pixverse");
    QString effect_prompt;
    // Lowest and highest number of lines of the prompt field.
    std::pair<int, int> textFieldHeight{3, 10};
    // Height handed to each frame button (points).
    double imageHeight = 200.0;

    // --- Presets ------------------------------------------------------------
    // The first preset whose presetID is `id`, else the first preset; null
    // for an empty catalogue.
    static const VideoPresetType* presetFor(const QList<VideoPresetType>& presets, qint64 id);
    // Fills the preset fields from the preset of `presetID` (nothing with an
    // empty catalogue). The prompt is replaced: the preset's prompt and a
    // blank, or "Static " for the preset named "None".
    void applyPreset(const QList<VideoPresetType>& presets);
    // `presetID` takes `id`; when that changed it, the preset is applied.
    // Answers whether it changed.
    bool setPresetID(qint64 id, const QList<VideoPresetType>& presets);
    // A tap on a preset of the row: its fields and prompt are taken, then its
    // id (which applies the catalogue's preset of that id when it changed).
    void selectPreset(const VideoPresetType& preset, const QList<VideoPresetType>& presets);
    // The job model handed over a picture: it becomes the first frame and
    // preset 0 is chosen (applied only when that changes `presetID`).
    void takeTempImage(const std::optional<QImage>& picture, const QList<VideoPresetType>& presets);
    // The presets of the preset row in table order: all but presetID 1.
    static QList<VideoPresetType> presetRow(const QList<VideoPresetType>& presets);

    // --- Create -------------------------------------------------------------
    struct JobRequest {
        enum class Provider { pixverse, pika };
        Provider provider = Provider::pixverse;
        QImage image;
        std::optional<QImage> lastFrame;  // pixverse only
        QString prompt;
        int duration = pixverseDuration;  // pixverse only
        QString effect;
    };
    // What "CREATE VIDEO" starts now: none without a first frame or for a
    // model that is neither pixverse nor pika (unless the preset is
    // "Transform", which is always a pixverse job with the effect "None").
    std::optional<JobRequest> jobRequest() const;

    // --- Prompt -------------------------------------------------------------
    // ", " and the phrase after whatever is there (also after nothing).
    void appendCameraMovement(const QString& phrase);
    void clearPrompt() { textInput.clear(); }
    // The phrases of category 1 in two rows: even detailIDs, then odd ones,
    // each in catalogue order.
    static std::pair<QStringList, QStringList> cameraMovementRows(const QList<PromptDetail>& details);
    // Lines the prompt field shows for a text of `lines` lines.
    int shownLines(int lines) const;

    // --- Layout decisions ---------------------------------------------------
    // The frame buttons' titles, left to right: "First Frame" and "Last
    // Frame" for "Transform", otherwise "Import an image".
    QStringList frameTitles() const;
    bool isTransform() const { return effect_name == transformName(); }
    bool isVeo3() const { return ai_model == veo3Model(); }
    // The single frame button is dimmed for veo3 (the two Transform buttons never are).
    double frameOpacity() const { return !isTransform() && isVeo3() ? 0.3 : 1.0; }
    bool framesEnabled() const { return !isVeo3(); }
    // Create: never while a job runs; without a first frame only for veo3.
    bool createEnabled(bool isLoading) const { return !isLoading && (image.has_value() || isVeo3()); }

    // The screen's sections for the job model's flags.
    enum class State { ready, running, finished };
    static State state(bool isLoading, bool isComplete, bool hasVideo);
    static bool showsFrames(bool isComplete) { return !isComplete; }
    static bool showsResult(bool isComplete, bool hasVideo) { return isComplete && hasVideo; }

    // The horizontal scroll position that centres an item spanning
    // [itemLeft, itemLeft + itemWidth] in a viewport of `viewportWidth` over
    // content `contentWidth` wide, kept inside the scrollable range.
    static int centredScrollValue(int itemLeft, int itemWidth, int viewportWidth, int contentWidth);
};
