// The screen's fields an image request reads when it starts.
#pragma once

#include "ai/image/KestruneUser.h"

#include <QString>

struct ImageRequestInput {
    IMAGE_MODELS model = IMAGE_MODELS::flux;
    QString prompt;     // the typed text, already cut to the model's limit
    QString styleKeys;  // the chosen style's keys; empty without a style
    int styleID = 0;    // the chosen style (0: none)
    int renderAspect = int(RENDER_ASPECT_RATIO::landscape);
    QString urlString;  // the DALLE endpoint setting ("openai_image_url")
};
