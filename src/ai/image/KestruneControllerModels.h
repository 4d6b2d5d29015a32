// The model choice of the prompt-to-image screen without widgets: its model
// buttons in layout order, the prompt limit each model puts in force, which
// button shows a model as chosen, when the style demos button appears, and
// the name a model's results carry (the analytics name of its requests).
#pragma once

#include "ai/image/KestruneUser.h"

#include <QList>
#include <QString>

namespace kestrune_models {

// Prompt limits (characters as the user sees them).
inline constexpr int dalle3_max = 4000;
inline constexpr int sdxl_max = 2000;
inline constexpr int leonardo_max = 1000;
inline constexpr int luma_max = 4000;

struct ModelButton {
    QString objectName;  // the outlet's name
    QString title;
    IMAGE_MODELS model;  // the model its action chooses
};

// DALLE 3, Imagen, Kestrune XL, LUMA, Anime XL, FLUX. `leonardo_fast` has no
// button of its own: it is chosen only by code and shows as the LUMA button.
const QList<ModelButton>& modelButtons();

int promptLimit(IMAGE_MODELS model);
// The outlet name of the button that shows `model` as chosen.
QString chosenButton(IMAGE_MODELS model);
// The Leonardo models and Luma take styles from the demos collection.
bool showsStyleDemos(IMAGE_MODELS model);
// "dalle", "imagen", "leonardo" (all three Leonardo models), "flux", "luma".
QString analyticsName(IMAGE_MODELS model);

} // namespace kestrune_models
