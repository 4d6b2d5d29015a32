/*
 * Turns the typed prompt, the chosen aspect, the model and the style number into values for an
 * image request. The functions keep no state and do not call one another; leonardoStyle alone
 * reads shared data, the style table of KestruneData.
 */
#include "ai/image/requests/PromptComposition.h"

#include "catalogue/KestruneData.h"
#include "catalogue/StyleType.h"
#include "common/StringHelpers.h"

ComposedPrompt composePrompt(const QString& typed, const QString& styleKeys)
{
    // With the keys "ink", a typed "a fox" becomes "a fox :: ink" in both texts; with no keys the
    // separator is left out as well.
    const QString suffix = styleKeys.isEmpty() ? QString() : QStringLiteral(" :: ") + styleKeys;
    return ComposedPrompt{typed + suffix, stripPromptComments(typed) + suffix};
}

QString dalleImageSize(int renderAspect)
{
    switch (renderAspect) {
    case int(RENDER_ASPECT_RATIO::portrait):
        return QStringLiteral("1024x1792");
    case int(RENDER_ASPECT_RATIO::square):
        return QStringLiteral("1024x1024");
    case int(RENDER_ASPECT_RATIO::landscape2):
        return QStringLiteral("1024x768");
    case int(RENDER_ASPECT_RATIO::portrait2):
        return QStringLiteral("768x1024");
    default:
        return QStringLiteral("1792x1024");
    }
}

QSize leonardoImageSize(int renderAspect)
{
    switch (renderAspect) {
    case int(RENDER_ASPECT_RATIO::portrait):
    case int(RENDER_ASPECT_RATIO::portrait2):
        return QSize(768, 1360);
    case int(RENDER_ASPECT_RATIO::square):
        return QSize(1280, 1280);
    default:
        return QSize(1360, 768);
    }
}

QString leonardoModelName(IMAGE_MODELS model)
{
    switch (model) {
    case IMAGE_MODELS::leonardo_fast:
        return QStringLiteral("fast");
    case IMAGE_MODELS::leonardo_anime:
        return QStringLiteral("anime");
    default:
        return QStringLiteral("best");
    }
}

// The result points into the shared table, so a caller must not keep it past a change of that
// list.
const StyleType* leonardoStyle(int styleID)
{
    const QList<StyleType>& styles = KestruneData::shared().styleTypes;
    for (const StyleType& style : styles) {
        if (style.styleID == styleID)
            return &style;
    }
    return styles.isEmpty() ? nullptr : &styles.first();
}
