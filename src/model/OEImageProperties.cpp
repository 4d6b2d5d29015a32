#include "model/OEImageProperties.h"

#include "model/ImagePropertyFields.h"

#include "platform/plist/PlistValue.h"
#include "platform/plist/RecordCoder.h"

namespace {

const OEImageProperties& defaults()
{
    static const OEImageProperties record;
    return record;
}

// Puts back the default of every field with one of the reset rules `rules`.
void resetFields(OEImageProperties& ip, unsigned rules)
{
    for (const ImagePropertyField& row : imagePropertyFields())
        if (row.rules & rules)
            copyField(ip, defaults(), row.member);
}

} // namespace

void OEImageProperties::code(platform::RecordCoder& c)
{
    const OEImageProperties& d = defaults();
    for (const ImagePropertyField& row : imagePropertyFields())
        codeField(c, *this, row.key, row.member, row.missingKey(), d);
}

std::shared_ptr<OEImageProperties> OEImageProperties::copy() const
{
    return std::make_shared<OEImageProperties>(*this);
}

void OEImageProperties::resetLensBlur()
{
    resetFields(*this, resetWithLensBlur);
}

void OEImageProperties::resetAdjustments(bool keepLensSettings)
{
    // The project's generation metadata (prompt, model, favourite mark) is not
    // part of the grading and stays as it is.
    resetFields(*this, keepLensSettings ? resetWithGrading : resetWithGrading | resetWithLensSettings);
}

platform::PlistValue OEImageProperties::toPlist() const
{
    return platform::encodeValue(*this);
}

std::optional<OEImageProperties> OEImageProperties::fromPlist(const platform::PlistValue& value, QString* error)
{
    return platform::decodeValue<OEImageProperties>(value, error);
}

QByteArray OEImageProperties::toBinaryPlist(QString* error) const
{
    return platform::encodeToBinary(*this, error);
}

std::optional<OEImageProperties> OEImageProperties::fromBinaryPlist(const QByteArray& data, QString* error)
{
    return platform::decodeFromBinary<OEImageProperties>(data, error);
}
