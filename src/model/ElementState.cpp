/*
 * Converts element states to and from property lists, singly or as a whole set in binary form.
 * ElementState::code describes the record once for both directions, so writing and reading use the
 * same keys in the same order. The set functions wrap those records in an array; decoding parses
 * it under a raised size limit, then rebuilds the set by id. A failure anywhere in the decoding
 * refuses the whole set instead of returning part of it.
 */
#include "model/ElementState.h"

#include "platform/plist/PlistValue.h"
#include "platform/plist/RecordCoder.h"

namespace {

// A set holds the PNG bytes of every element's picture and mask, so it may
// be far larger than a settings record; still bounded.
platform::PlistLimits stateSetLimits()
{
    // Starts from the default limits and raises only the byte count, to 1 GiB.
    platform::PlistLimits limits;
    limits.maxBytes = 1024LL * 1024 * 1024;
    return limits;
}

} // namespace

// The strings are keys of the stored record, so changing one changes the format. A new field
// belongs here once and is then handled in both directions.
void ElementState::code(platform::RecordCoder& c)
{
    c.required(QStringLiteral("id"), id);
    c.required(QStringLiteral("stateType"), stateType);
    // Checked only after a successful read, so an earlier error is not replaced by this one. Raw
    // values 0, 1 and 2 pass; a stored 3 fails the decoding.
    if (c.isDecoding() && c.ok()) {
        const auto raw = static_cast<qint64>(stateType);
        if (raw < 0 || raw > 2)
            c.failAt(QStringLiteral("stateType"), QStringLiteral("no state type %1").arg(raw));
    }
    // A separate key from the lower-case one above; the two differ only in case.
    c.required(QStringLiteral("ID"), ID);
    c.required(QStringLiteral("elementID"), elementID);
    c.required(QStringLiteral("ep"), ep);
    c.required(QStringLiteral("center"), center);
    c.required(QStringLiteral("bounds"), bounds);
    c.required(QStringLiteral("transform"), transform);
    c.required(QStringLiteral("contentTransform"), contentTransform);
    c.required(QStringLiteral("shadowTransform"), shadowTransform);
    c.required(QStringLiteral("reflectionTransform"), reflectionTransform);
    c.required(QStringLiteral("alpha"), alpha);
    c.required(QStringLiteral("isFlipped"), isFlipped);
    c.required(QStringLiteral("shadowWarp"), shadowWarp);
    c.required(QStringLiteral("hasMask"), hasMask);
    // The mask passes through a local byte array: filled from elementMask when encoding, left
    // empty when decoding and then moved into elementMask after the read.
    QByteArray maskBytes = c.isEncoding() ? elementMask.bytes() : QByteArray();
    c.required(QStringLiteral("elementMask"), maskBytes);
    if (c.isDecoding())
        elementMask = std::move(maskBytes);
    c.required(QStringLiteral("isDeleted"), isDeleted);
    c.required(QStringLiteral("index"), index);
    c.required(QStringLiteral("isVisible"), isVisible);
    c.required(QStringLiteral("isLocked"), isLocked);
    c.required(QStringLiteral("image"), image);
    c.required(QStringLiteral("ip"), ip);
}

platform::PlistValue ElementState::toPlist() const
{
    return platform::encodeValue(*this);
}

std::optional<ElementState> ElementState::fromPlist(const platform::PlistValue& value, QString* error)
{
    return platform::decodeValue<ElementState>(value, error);
}

QByteArray encodeElementStateSet(const ElementStateSet& states, QString* error)
{
    platform::PlistArray array;
    array.reserve(states.size());
    for (const ElementState& state : states)
        array.append(state.toPlist());
    // The array carries no separate ids, since each record contains its own.
    return platform::PlistValue(std::move(array)).toBinary(error);
}

std::optional<ElementStateSet> decodeElementStateSet(const QByteArray& data, QString* error)
{
    const std::optional<platform::PlistValue> root = platform::PlistValue::parse(data, error, stateSetLimits());
    if (!root)
        return std::nullopt;
    // A well-formed property list can still have another type at its root, such as a dictionary.
    if (!root->isArray()) {
        if (error)
            *error = platform::plistTypeMismatch(QStringLiteral("array"), *root);
        return std::nullopt;
    }
    // An empty array gives an empty set, which callers can tell from the nullopt of a failure.
    ElementStateSet states;
    const platform::PlistArray& array = root->toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString itemError;
        std::optional<ElementState> state = ElementState::fromPlist(array.at(i), &itemError);
        if (!state) {
            // The position is put in front of the message, so a fault in the third record starts
            // with "[2].".
            if (error)
                *error = QStringLiteral("[%1].%2").arg(i).arg(itemError);
            return std::nullopt;
        }
        // Of two states with the same id, the first one stays.
        if (!states.contains(state->id))
            states.insert(state->id, std::move(*state));
    }
    return states;
}
