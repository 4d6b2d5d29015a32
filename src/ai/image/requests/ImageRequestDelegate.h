// What the prompt-to-image screen receives from its image requests. Every
// call arrives on the main thread and only from the request the screen's
// generator holds now: a request that was cancelled, replaced by a newer
// create or resume, or whose screen closed, calls nothing.
#pragma once

#include <QImage>
#include <QString>

class ImageRequestDelegate {
public:
    virtual ~ImageRequestDelegate() = default;

    // The picture of the request, once, right before `finishGeneration`.
    virtual void showResult(const QImage& image) = 0;
    // The request is over (after a result, a failure, or the last poll of a
    // finished job). May come more than once per request; the stored job is
    // already cleared when it comes.
    virtual void finishGeneration() = 0;
    // An "Error" alert with one "OK" button; comes right after `finishGeneration`.
    virtual void presentError(const QString& message) = 0;
    // DALLE and Imagen keep the composed text (prompt, " :: ", style keys) in
    // the screen's prompt field; this hands it over when the request starts.
    virtual void promptComposed(const QString& composed) = 0;
};
