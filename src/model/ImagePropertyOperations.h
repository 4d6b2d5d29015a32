// Operations of the render core that change groups of fields of the base
// photo's live image properties on behalf of the adjustment and lens-blur
// panels. They only write fields; the caller renders afterwards. Each does
// nothing when the render core has no base photo.
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class QImage;
class RenderCoreInterface;

// Writes one slider value into the live record by the tool's name (exact,
// case-sensitive); unknown names and "opacity" change nothing.
void setImagePropertyValue(RenderCoreInterface& core, const QString& toolName, float value);

// Stores the first five values into the five tone-curve points; values after
// the fifth are ignored, and a shorter list sets only the points it reaches.
void setToneCurvePoints(RenderCoreInterface& core, const QList<double>& values);

// One filter of an automatic enhancement: its name ("CIFaceBalance",
// "CIHighlightShadowAdjust", "CIVibrance", "CIToneCurve", ...) and its
// parameters. A number is a numeric QVariant; a vector is a QList<double>.
struct AutoAdjustmentFilter {
    QString name;
    QVariantMap parameters;
};

// Suggests the automatic adjustment filters of an image.
class AutoEnhancementProvider {
public:
    virtual ~AutoEnhancementProvider() = default;
    virtual QList<AutoAdjustmentFilter> autoAdjustmentFilters(const QImage& image, bool adjustRedEye,
                                                              bool adjustLevel) = 0;

    // The provider the program installs at start-up (Enhance asks it); null
    // until one is installed. Installing an empty pointer removes it.
    static AutoEnhancementProvider* installed();
    static void install(std::shared_ptr<AutoEnhancementProvider> provider);
};

// Copies the suggested face balance, highlights and shadows, vibrance and
// tone curve of the base photo's unedited image into the live record.
void autoAdjustImageProperties(RenderCoreInterface& core, AutoEnhancementProvider& provider);
