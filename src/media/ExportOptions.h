// The export sheet's state and rules without widgets: the values the sheet
// hands on, and what each control shows (texts, values, enabled states and
// the format icons' alphas). ExportViewController shows it and forwards input.
#pragma once

#include "media/VideoProperties.h"

#include <QString>

class ExportOptions {
public:
    enum Format { video = 0, livePhoto = 1, gif = 2 };

    int outputFormat = video;
    float duration = 5.0f;
    int repetitions = 1;
    int direction = 0;
    bool boomerang = false;
    int frameRate = 10;
    int frameCount = 50;
    int crossFadeLength = 10;

    // What the controls show.
    QString repetitionsText = QStringLiteral("5");
    int stepperValue = 1;
    int stepperMinimum = 1;
    int stepperStep = 1;
    bool stepperEnabled = true;
    bool boomerangOn = false;
    bool boomerangEnabled = true;
    // The frame-rate control's segment showing `frameRate`; -1: none does.
    int frameRateSegment = -1;
    bool frameRateEnabled = true;
    int frameCountSegment = 0;
    bool frameCountEnabled = true;
    double videoAlpha = 1.0;
    double livePhotoAlpha = 0.2;
    double gifAlpha = 0.2;
    QString durationText;

    ExportOptions();

    void onRepetitionStepper(int value);
    void onDirection(int segment);
    void onBoomerang(bool on);
    void onFrameRateControl(int segment);
    // 0…3 for 12, 18, 24 and 30 frames per second; -1 for any other rate.
    static int segmentForFrameRate(int rate);
    void onFrameCountControl(int segment);
    void onVideo();
    void onLivePhoto();
    void onGif();

    VideoProperties properties() const;
    // Frames the writer makes for these settings.
    int framesWritten() const;

private:
    void updateDuration();
    void onStillFormat(int format);
};
