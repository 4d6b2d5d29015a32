// What the five image requests of the prompt-to-image screen share before
// anything is sent: how the typed prompt and the chosen style's keys become
// the text kept in the history and the text that leaves the machine, and the
// per-model tables of aspect to ratio text or pixel size.
#pragma once

#include "ai/image/KestruneUser.h"

#include <QSize>
#include <QString>

class StyleType;

struct ComposedPrompt {
    // The typed prompt, then " :: " and the style keys when there are any:
    // what the prompt history and the last prompt keep, comments and all.
    QString composed;
    // The typed prompt with its comments blanked, then " :: " and the keys.
    // The keys are appended after stripping, so a "//" comment in the typed
    // text never blanks them.
    QString sent;
};

ComposedPrompt composePrompt(const QString& typed, const QString& styleKeys);

// "imageSize" of the DALLE request: "1792x1024", "1024x1792", "1024x1024",
// "1024x768", "768x1024"; a value outside the table counts as landscape.
QString dalleImageSize(int renderAspect);

// "width" and "height" of a Leonardo job; the two wide choices share a size,
// and so do the two tall ones.
QSize leonardoImageSize(int renderAspect);

// "modelName" of a Leonardo job: "fast", "anime", else "best".
QString leonardoModelName(IMAGE_MODELS model);

// The style record a Leonardo job sends as its element: the first record with
// that number, else the first record of the table; none when the table is empty.
const StyleType* leonardoStyle(int styleID);
