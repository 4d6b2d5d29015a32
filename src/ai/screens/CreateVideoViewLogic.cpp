/*
 * Turns a chosen preset, the frames and the prompt text into the fields the screen draws from and
 * into the job it can start. Preset changes run through setPresetID, which calls applyPreset only
 * when the id differs; applyPreset finds the preset and takeFields copies it. jobRequest only
 * reads that state, so it can be asked at any time without changing it. The remaining functions
 * work out rows, titles, line counts, sections and scroll positions.
 */
#include "ai/screens/CreateVideoViewLogic.h"

#include "catalogue/PromptDetail.h"
#include "catalogue/VideoPresetType.h"

#include <algorithm>

QString CreateVideoViewLogic::startText() { return QStringLiteral("[Optional] Add camera movement."); }

const VideoPresetType* CreateVideoViewLogic::presetFor(const QList<VideoPresetType>& presets, qint64 id)
{
    // The pointer given back refers into `presets`, so it holds only while that list lives
    // unchanged.
    for (const VideoPresetType& preset : presets) {
        if (preset.presetID == id)
            return &preset;
    }
    return presets.isEmpty() ? nullptr : &presets.first();
}

namespace {

void takeFields(CreateVideoViewLogic& logic, const VideoPresetType& preset)
{
    logic.effect_name = preset.name;
    logic.effect = preset.effect;
    logic.ai_model = preset.model;
    logic.effect_prompt = preset.prompt;
    logic.textInput = preset.name == CreateVideoViewLogic::noneName() ? QStringLiteral("Static ")
                                                                      : preset.prompt + QLatin1Char(' ');
}

} // namespace

void CreateVideoViewLogic::applyPreset(const QList<VideoPresetType>& presets)
{
    const VideoPresetType* preset = presetFor(presets, presetID);
    if (!preset)
        return;
    takeFields(*this, *preset);
    textFieldHeight = {3, 10};
    imageHeight = 200.0;
}

bool CreateVideoViewLogic::setPresetID(qint64 id, const QList<VideoPresetType>& presets)
{
    if (presetID == id)
        return false;
    // Stored before applyPreset, which looks the preset up by it. An id the catalogue lacks stays
    // stored, though the first preset's fields are taken.
    presetID = id;
    applyPreset(presets);
    return true;
}

void CreateVideoViewLogic::selectPreset(const VideoPresetType& preset, const QList<VideoPresetType>& presets)
{
    // The tapped preset's own fields first; a change of id then applies the
    // catalogue's preset of that id over them.
    const qint64 id = preset.presetID;
    // Taken even when the id is already the current one, so a second tap on the same preset puts
    // its prompt back over any edits.
    takeFields(*this, preset);
    setPresetID(id, presets);
}

void CreateVideoViewLogic::takeTempImage(const std::optional<QImage>& picture, const QList<VideoPresetType>& presets)
{
    image = picture;
    setPresetID(0, presets);
}

QList<VideoPresetType> CreateVideoViewLogic::presetRow(const QList<VideoPresetType>& presets)
{
    QList<VideoPresetType> row;
    for (const VideoPresetType& preset : presets) {
        if (preset.presetID != hiddenPresetID)
            row.append(preset);
    }
    return row;
}

std::optional<CreateVideoViewLogic::JobRequest> CreateVideoViewLogic::jobRequest() const
{
    if (!image)
        return std::nullopt;
    JobRequest request;
    request.image = *image;
    // Tested before the model, so "Transform" ignores `ai_model` and keeps the request's default
    // provider, pixverse.
    if (effect_name == transformName()) {
        request.lastFrame = image2;
        request.prompt = textInput;
        request.effect = noneName();
        return request;
    }
    if (ai_model == pixverseModel()) {
        request.lastFrame = image2;
        request.prompt = textInput;
        request.effect = effect;
        return request;
    }
    if (ai_model == pikaModel()) {
        request.provider = JobRequest::Provider::pika;
        // The preset prompt "melt it" and the text "slow zoom" give "melt it, slow zoom".
        request.prompt = effect_prompt + QStringLiteral(", ") + textInput;
        request.effect = effect;
        return request;
    }
    return std::nullopt;
}

void CreateVideoViewLogic::appendCameraMovement(const QString& phrase)
{
    textInput = textInput + QStringLiteral(", ") + phrase;
}

std::pair<QStringList, QStringList> CreateVideoViewLogic::cameraMovementRows(const QList<PromptDetail>& details)
{
    std::pair<QStringList, QStringList> rows;
    // Ids 2, 5 and 6 of the category put 2 and 6 in the first row and 5 in the second.
    for (const PromptDetail& detail : details) {
        if (detail.categoryID != cameraMovementCategory)
            continue;
        (detail.detailID % 2 == 0 ? rows.first : rows.second).append(detail.detail);
    }
    return rows;
}

int CreateVideoViewLogic::shownLines(int lines) const
{
    // With the range 3 to 10, one line shows as 3, seven as 7 and fourteen as 10.
    return std::clamp(lines, textFieldHeight.first, textFieldHeight.second);
}

QStringList CreateVideoViewLogic::frameTitles() const
{
    if (isTransform())
        return {QStringLiteral("First Frame"), QStringLiteral("Last Frame")};
    return {QStringLiteral("Import an image")};
}

CreateVideoViewLogic::State CreateVideoViewLogic::state(bool isLoading, bool isComplete, bool hasVideo)
{
    // Tested before `isLoading`, so a finished video wins over a running job. A complete job
    // without a video falls through to the loading flag.
    if (showsResult(isComplete, hasVideo))
        return State::finished;
    return isLoading ? State::running : State::ready;
}

int CreateVideoViewLogic::centredScrollValue(int itemLeft, int itemWidth, int viewportWidth, int contentWidth)
{
    // Kept at 0 or more, since clamp needs an upper bound that is not below the lower. An item at
    // 300, 100 wide, in a viewport of 400 over content of 1000 gives 300 + 50 - 200 = 150, within
    // 0 to 600; an item at 0 gives -150 and is held at 0.
    const int maximum = std::max(0, contentWidth - viewportWidth);
    return std::clamp(itemLeft + itemWidth / 2 - viewportWidth / 2, 0, maximum);
}
