/*
 * Maps an image model to plain values: button, prompt limit, style-demo flag and result name. The
 * only state is one constant button table, so the functions can be called in any order. The outlet
 * names are spelled out both in the table and in `chosenButton`, so a rename has to be made in
 * both places.
 */
#include "ai/image/KestruneControllerModels.h"

namespace kestrune_models {

const QList<ModelButton>& modelButtons()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<ModelButton> buttons = {
        {QStringLiteral("DALLE_button"), QStringLiteral("DALLE 3"), IMAGE_MODELS::dalle},
        {QStringLiteral("SDXL_button"), QStringLiteral("Imagen"), IMAGE_MODELS::sdxl},
        {QStringLiteral("Leonardo_button"), QStringLiteral("Kestrune XL"), IMAGE_MODELS::leonardo},
        {QStringLiteral("fast_button"), QStringLiteral("LUMA"), IMAGE_MODELS::luma},
        {QStringLiteral("anime_button"), QStringLiteral("Anime XL"), IMAGE_MODELS::leonardo_anime},
        {QStringLiteral("flux_button"), QStringLiteral("FLUX"), IMAGE_MODELS::flux},
    };
    return buttons;
}

int promptLimit(IMAGE_MODELS model)
{
    // With no default case, a compiler that checks enum switches can point out a newly added model
    // here.
    switch (model) {
    case IMAGE_MODELS::dalle:
    case IMAGE_MODELS::flux:
        return dalle3_max;
    case IMAGE_MODELS::sdxl:
        return sdxl_max;
    case IMAGE_MODELS::leonardo:
    case IMAGE_MODELS::leonardo_fast:
    case IMAGE_MODELS::leonardo_anime:
        return leonardo_max;
    case IMAGE_MODELS::luma:
        return luma_max;
    }
    // Reached only by a value outside the listed models, which then gets 4000.
    return dalle3_max;
}

QString chosenButton(IMAGE_MODELS model)
{
    switch (model) {
    case IMAGE_MODELS::dalle:
        return QStringLiteral("DALLE_button");
    case IMAGE_MODELS::sdxl:
        return QStringLiteral("SDXL_button");
    case IMAGE_MODELS::leonardo:
        return QStringLiteral("Leonardo_button");
    // The way back differs: `leonardo_fast` lights fast_button, but that button's table row
    // chooses `luma`.
    case IMAGE_MODELS::leonardo_fast:
    case IMAGE_MODELS::luma:
        return QStringLiteral("fast_button");
    case IMAGE_MODELS::leonardo_anime:
        return QStringLiteral("anime_button");
    case IMAGE_MODELS::flux:
        return QStringLiteral("flux_button");
    }
    return {};
}

bool showsStyleDemos(IMAGE_MODELS model)
{
    return model == IMAGE_MODELS::leonardo || model == IMAGE_MODELS::leonardo_fast ||
           model == IMAGE_MODELS::leonardo_anime || model == IMAGE_MODELS::luma;
}

QString analyticsName(IMAGE_MODELS model)
{
    switch (model) {
    case IMAGE_MODELS::dalle:
        return QStringLiteral("dalle");
    case IMAGE_MODELS::sdxl:
        // Follows the button title Imagen, not the enumerator's name.
        return QStringLiteral("imagen");
    case IMAGE_MODELS::leonardo:
    case IMAGE_MODELS::leonardo_fast:
    case IMAGE_MODELS::leonardo_anime:
        return QStringLiteral("leonardo");
    case IMAGE_MODELS::flux:
        return QStringLiteral("flux");
    case IMAGE_MODELS::luma:
        return QStringLiteral("luma");
    }
    return {};
}

} // namespace kestrune_models
