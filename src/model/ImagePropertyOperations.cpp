/*
 * Writes slider values, tone-curve points and suggested enhancements straight into the image
 * properties held by the render core's current image. Each operation first fetches that record and
 * returns early if there is none. Slider writes go through the field table, while the enhancement
 * maps known filter and parameter names onto fields by hand. A parameter that is absent or of an
 * unexpected type leaves its field as it was.
 */
#include "model/ImagePropertyOperations.h"

#include "model/ImagePropertyFields.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"

#include <QImage>

#include <optional>
#include <utility>

namespace {

// Null when there is no image or the image has no properties. The raw pointer does not keep the
// record alive, so use it at once and do not store it.
OEImageProperties* liveProperties(RenderCoreInterface& core)
{
    const std::shared_ptr<OEImage> image = core.image();
    return image ? image->ip.get() : nullptr;
}

std::optional<float> numberParameter(const QVariantMap& parameters, const char* key)
{
    const auto it = parameters.constFind(QString::fromLatin1(key));
    if (it == parameters.constEnd())
        return std::nullopt;
    // Only real number types pass. A string or bool would also convert through `toFloat`, and text
    // that is no number would turn into 0 and overwrite the field.
    switch (it->typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return it->toFloat();
    default:
        return std::nullopt;
    }
}

// The Y component of a vector parameter.
std::optional<float> vectorY(const QVariantMap& parameters, const QString& key)
{
    const auto it = parameters.constFind(key);
    if (it == parameters.constEnd() || it->typeId() != QMetaType::fromType<QList<double>>().id())
        return std::nullopt;
    // Index 1 is Y, so {0.25, 0.3} gives 0.3; a list with fewer than two components gives nothing.
    const QList<double> components = it->value<QList<double>>();
    if (components.size() < 2)
        return std::nullopt;
    return float(components.at(1));
}

// An empty value means no suggestion, so the field keeps its present value instead of going to
// zero.
void store(float& field, std::optional<float> value)
{
    if (value)
        field = *value;
}

std::shared_ptr<AutoEnhancementProvider>& installedProvider()
{
    static std::shared_ptr<AutoEnhancementProvider> provider;
    return provider;
}

} // namespace

AutoEnhancementProvider* AutoEnhancementProvider::installed() { return installedProvider().get(); }

// Replacing the provider drops this reference to the old one, so a pointer obtained earlier from
// `installed()` outlives the change only if someone else shares ownership.
void AutoEnhancementProvider::install(std::shared_ptr<AutoEnhancementProvider> provider)
{
    installedProvider() = std::move(provider);
}

void setImagePropertyValue(RenderCoreInterface& core, const QString& toolName, float value)
{
    OEImageProperties* ip = liveProperties(core);
    if (!ip)
        return;
    // The names and how each maps the slider's value are the field table's.
    if (const ImagePropertyField* row = imagePropertySetterField(toolName))
        if (float* field = row->floatIn(*ip))
            *field = row->slider.toField(value);
}

void setToneCurvePoints(RenderCoreInterface& core, const QList<double>& values)
{
    OEImageProperties* ip = liveProperties(core);
    if (!ip)
        return;
    // Array position is the point's number, so the order here must stay 0 to 4.
    float* points[] = {&ip->tonecurve_inputPoint0, &ip->tonecurve_inputPoint1, &ip->tonecurve_inputPoint2,
                       &ip->tonecurve_inputPoint3, &ip->tonecurve_inputPoint4};
    for (qsizetype i = 0; i < 5 && i < values.size(); ++i)
        *points[i] = float(values.at(i));
}

void autoAdjustImageProperties(RenderCoreInterface& core, AutoEnhancementProvider& provider)
{
    // Holding the shared pointer keeps the image alive while the provider works on it.
    const std::shared_ptr<OEImage> image = core.image();
    if (!image || !image->ip || image->originalImage.isNull())
        return;
    OEImageProperties& ip = *image->ip;
    const QList<AutoAdjustmentFilter> filters =
        provider.autoAdjustmentFilters(image->originalImage, /*adjustRedEye=*/false, /*adjustLevel=*/false);
    // Filters apply in list order, so a later one with the same name overwrites the earlier one's
    // values. Other names are skipped.
    for (const AutoAdjustmentFilter& filter : filters) {
        const QVariantMap& p = filter.parameters;
        if (filter.name == QLatin1String("CIFaceBalance")) {
            store(ip.facebalance_inputOrigI, numberParameter(p, "inputOrigI"));
            store(ip.facebalance_inputOrigQ, numberParameter(p, "inputOrigQ"));
            store(ip.facebalance_inputStrength, numberParameter(p, "inputStrength"));
            store(ip.facebalance_inputWarmth, numberParameter(p, "inputWarmth"));
        } else if (filter.name == QLatin1String("CIHighlightShadowAdjust")) {
            store(ip.highlights, numberParameter(p, "inputHighlightAmount"));
            store(ip.shadows, numberParameter(p, "inputShadowAmount"));
        } else if (filter.name == QLatin1String("CIVibrance")) {
            store(ip.vibrance, numberParameter(p, "inputAmount"));
        } else if (filter.name == QLatin1String("CIToneCurve")) {
            float* points[] = {&ip.tonecurve_inputPoint0, &ip.tonecurve_inputPoint1, &ip.tonecurve_inputPoint2,
                               &ip.tonecurve_inputPoint3, &ip.tonecurve_inputPoint4};
            // Builds the names inputPoint0 to inputPoint4. Only Y is kept; the X of each point is
            // dropped.
            for (int i = 0; i < 5; ++i)
                store(*points[i], vectorY(p, QStringLiteral("inputPoint%1").arg(i)));
        }
    }
}
