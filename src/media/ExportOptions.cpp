#include "media/ExportOptions.h"

#include <cmath>

ExportOptions::ExportOptions()
{
    updateDuration();
}

int ExportOptions::framesWritten() const
{
    const int n = frameCount;
    if (boomerang)
        return repetitions >= 3 ? 4 * n : 2 * n;
    if (repetitions <= 1)
        return n;
    return n + (repetitions - 1) * (n - crossFadeLength);
}

void ExportOptions::updateDuration()
{
    crossFadeLength = boomerang ? 0 : frameCount == 50 ? 10 : 25;
    // The length of the video the writer makes: the first frame holds for
    // two frame durations.
    duration = float(framesWritten() + 1) / float(frameRate);
    durationText = QString::asprintf("DURATION: %.1fs", double(duration));
}

void ExportOptions::onRepetitionStepper(int value)
{
    stepperValue = qMax(stepperMinimum, value);
    repetitions = stepperValue;
    repetitionsText = QString::number(int(float(repetitions) * 5.0f));
    updateDuration();
}

void ExportOptions::onDirection(int segment)
{
    direction = segment == 1 ? 1 : 0;
}

void ExportOptions::onBoomerang(bool on)
{
    boomerang = on;
    boomerangOn = on;
    repetitions = on ? 2 : 1;
    stepperStep = on ? 2 : 1;
    stepperMinimum = on ? 2 : 1;
    stepperValue = qMax(stepperValue, stepperMinimum);
    repetitionsText = QString::number(repetitions);
    updateDuration();
}

int ExportOptions::segmentForFrameRate(int rate)
{
    for (int segment = 0; segment <= 3; ++segment)
        if (rate == 12 + 6 * segment)
            return segment;
    return -1;
}

void ExportOptions::onFrameRateControl(int segment)
{
    frameRateSegment = segment;
    frameRate = segment >= 1 && segment <= 3 ? 12 + 6 * segment : 12;
    updateDuration();
}

void ExportOptions::onFrameCountControl(int segment)
{
    frameCountSegment = segment;
    if (segment == 0) {
        frameCount = 50;
        frameRate = 10;
    } else if (segment == 1) {
        frameCount = 100;
        frameRate = 20;
    } else {
        frameCount = 50;
    }
    // The frame-rate control shows the rate that will be written: none of
    // its segments when the frame count set a rate it does not offer.
    frameRateSegment = segmentForFrameRate(frameRate);
    updateDuration();
}

void ExportOptions::onVideo()
{
    outputFormat = video;
    videoAlpha = 1.0;
    livePhotoAlpha = 0.2;
    gifAlpha = 0.2;
    repetitionsText = QString::number(int(float(repetitions) * 5.0f));
    stepperEnabled = boomerangEnabled = frameRateEnabled = frameCountEnabled = true;
    updateDuration();
}

void ExportOptions::onStillFormat(int format)
{
    outputFormat = format;
    videoAlpha = 0.2;
    livePhotoAlpha = format == livePhoto ? 1.0 : 0.2;
    gifAlpha = format == gif ? 1.0 : 0.2;
    repetitions = 1;
    repetitionsText = QStringLiteral("5");
    stepperValue = 1;
    stepperEnabled = false;
    boomerang = false;
    boomerangOn = false;
    boomerangEnabled = false;
    frameRateEnabled = false;
    frameRate = 10;
    frameRateSegment = segmentForFrameRate(frameRate);
    frameCountSegment = 0;
    frameCountEnabled = false;
    frameCount = 50;
    crossFadeLength = 10;
    updateDuration();
}

void ExportOptions::onLivePhoto()
{
    onStillFormat(livePhoto);
}

void ExportOptions::onGif()
{
    onStillFormat(gif);
}

VideoProperties ExportOptions::properties() const
{
    return VideoProperties{repetitions, direction, boomerang, frameRate, frameCount, crossFadeLength, outputFormat};
}
