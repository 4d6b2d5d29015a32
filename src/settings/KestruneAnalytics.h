// The product-analytics wrapper: every generative tool reports a finished job
// as a named event carrying the model that produced it.
#pragma once

#include <QString>

class KestruneAnalytics {
public:
    static KestruneAnalytics& shared();

    bool enabled = true;

    void track(const QString& event, const QString& model);
    void trackCreate(const QString& model) { track("create", model); }
    void trackVideo(const QString& model) { track("video", model); }
    void trackUpscale() { track("create", "upscale"); }
    void trackAnalyze() { track("analyze", "gpt4-vision"); }
    void trackImagen() { track("create", "imagen"); }
    void trackDalle() { track("create", "dalle"); }
    void trackLeonardo() { track("create", "leonardo"); }
    void trackLuma() { track("create", "luma"); }
    void trackRunway() { track("video", "runway"); }
};
