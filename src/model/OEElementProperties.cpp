/*
 * Lists the fields of an element's property record in one table and codes the record by walking
 * it. `code` passes each row, together with a shared record of defaults, to the common field
 * coder. The property-list functions hand the whole record to the platform's encode and decode
 * templates, so they hold no field list of their own. A new field therefore needs its member and
 * one row in the table.
 */
#include "model/OEElementProperties.h"

#include "model/RecordFields.h"

#include "platform/plist/PlistValue.h"
#include "platform/plist/RecordCoder.h"

#include <QList>

namespace {

// Default-constructed once, so its values are the member initializers and missing keys draw on the
// same defaults as a new record.
const OEElementProperties& defaults()
{
    static const OEElementProperties record;
    return record;
}

// One row per field, in declaration order (the order of the stored keys).
struct ElementPropertyField {
    // This text identifies the field in stored records, independently of the member's name.
    // Changing it makes existing records count as lacking the key.
    QString key;
    FieldMember<OEElementProperties> member;
    // Lets a row give just key and member. Of the rows below, blurMaskTypeID alone departs from
    // this and takes zero when its key is missing.
    MissingKey missing = MissingKey::takesDefault;
};

// Built on first use and constant from then on.
const QList<ElementPropertyField>& elementPropertyFields()
{
    using E = OEElementProperties;
    static const QList<ElementPropertyField> rows = {
        {"presetID", &E::presetID},
        {"groupID", &E::groupID},
        {"opacity", &E::opacity},
        {"bottomFade", &E::bottomFade},
        {"videoLayer", &E::videoLayer},
        {"skyLayer", &E::skyLayer},
        {"enableRotate", &E::enableRotate},
        {"videoTime", &E::videoTime},
        {"brightness", &E::brightness},
        {"contrast", &E::contrast},
        {"gamma", &E::gamma},
        {"saturation", &E::saturation},
        {"vibrance", &E::vibrance},
        {"exposure", &E::exposure},
        {"hueShift", &E::hueShift},
        {"temperature", &E::temperature},
        {"tint", &E::tint},
        {"blendMode", &E::blendMode},
        {"haze", &E::haze},
        {"hazeColor", &E::hazeColor},
        {"bloom", &E::bloom},
        {"shadowOpacity", &E::shadowOpacity},
        {"shadowBlur", &E::shadowBlur},
        {"shadowWarp", &E::shadowWarp},
        {"reflectionOpacity", &E::reflectionOpacity},
        {"reflectionBlur", &E::reflectionBlur},
        {"reflectionNoise", &E::reflectionNoise},
        {"reflectionFade", &E::reflectionFade},
        {"reflectionMode", &E::reflectionMode},
        {"clarity", &E::clarity},
        {"backgroundIntensity", &E::backgroundIntensity},
        {"lensID", &E::lensID},
        {"blur", &E::blur},
        {"blurHighlights", &E::blurHighlights},
        {"blurMaskTypeID", &E::blurMaskTypeID, MissingKey::takesZero},
        {"blurMaskCenter", &E::blurMaskCenter},
        {"zoomBlur", &E::zoomBlur},
        {"edgeBlur", &E::edgeBlur},
        {"edgeGlare", &E::edgeGlare},
        {"motionBlur", &E::motionBlur},
        {"blurMaskAngle", &E::blurMaskAngle},
        {"blurMaskScale", &E::blurMaskScale},
        {"blurMaskOffset", &E::blurMaskOffset},
        {"lightOverlay", &E::lightOverlay},
        {"touchPoint", &E::touchPoint},
        {"scaleXY", &E::scaleXY},
        {"offsetX", &E::offsetX},
        {"offsetY", &E::offsetY},
        {"scanLines", &E::scanLines},
        {"starFade", &E::starFade},
        {"starDust", &E::starDust},
    };
    return rows;
}

} // namespace

// The row order decides the order in which fields reach the coder, so moving a row changes the
// order of the stored keys.
void OEElementProperties::code(platform::RecordCoder& c)
{
    const OEElementProperties& d = defaults();
    for (const ElementPropertyField& row : elementPropertyFields())
        codeField(c, *this, row.key, row.member, row.missing, d);
}

// Makes a separate record through the copy constructor; the returned pointer is its first owner.
std::shared_ptr<OEElementProperties> OEElementProperties::copy() const
{
    return std::make_shared<OEElementProperties>(*this);
}

platform::PlistValue OEElementProperties::toPlist() const
{
    return platform::encodeValue(*this);
}

// The optional result lets a caller tell a failed decode from a record that merely holds defaults.
std::optional<OEElementProperties> OEElementProperties::fromPlist(const platform::PlistValue& value,
                                                                  QString* error)
{
    return platform::decodeValue<OEElementProperties>(value, error);
}
