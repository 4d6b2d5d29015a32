// Records stored as binary property lists: the image properties (the
// package's "SessionImagePropertiesKey"), element properties and the set of
// element states. A record that was read is written again and reads back to
// the same property list.
#include "targets/Targets.h"

#include "FuzzTargets.h"
#include "model/ElementState.h"
#include "model/OEElementProperties.h"
#include "model/OEImageProperties.h"
#include "platform/plist/PlistValue.h"

#include <QUuid>

namespace fuzz {

using platform::PlistValue;

// Reads the record, writes it, reads that and compares the two as property lists, so a field takes
// part in the comparison only if toPlist writes it.
void runImageProperties(const QByteArray& input)
{
    const std::optional<OEImageProperties> ip = OEImageProperties::fromBinaryPlist(input);
    if (!ip)
        return;
    // An empty array counts as a failed write, and is checked first so that it is not reported as
    // a failed read.
    const QByteArray written = ip->toBinaryPlist();
    require(!written.isEmpty(), "image properties that were read cannot be written");
    const std::optional<OEImageProperties> again = OEImageProperties::fromBinaryPlist(written);
    require(again.has_value(), "written image properties cannot be read back");
    require(again->toPlist() == ip->toPlist(), "image properties read back different");
}

QList<QByteArray> seedsImageProperties()
{
    // The defaults, and the same record as XML (the reader takes both forms).
    const OEImageProperties defaults;
    return {defaults.toBinaryPlist(), defaults.toPlist().toXml()};
}

// Input can be turned away twice without failing: when it is not a property list, and when it is
// one but does not hold element properties.
void runElementProperties(const QByteArray& input)
{
    const std::optional<PlistValue> value = PlistValue::parse(input);
    if (!value)
        return;
    const std::optional<OEElementProperties> ep = OEElementProperties::fromPlist(*value);
    if (!ep)
        return;
    // Kept as a tree because it serves twice: its binary form is read back, and the tree itself is
    // what the second reading must equal.
    const PlistValue written = ep->toPlist();
    const std::optional<PlistValue> reread = PlistValue::parse(written.toBinary());
    require(reread.has_value(), "element properties that were read cannot be written");
    const std::optional<OEElementProperties> again = OEElementProperties::fromPlist(*reread);
    require(again.has_value() && again->toPlist() == written, "element properties read back different");
}

QList<QByteArray> seedsElementProperties()
{
    return {OEElementProperties().toPlist().toBinary()};
}

void runElementState(const QByteArray& input)
{
    const std::optional<ElementStateSet> states = decodeElementStateSet(input);
    if (!states)
        return;
    QString error;
    // The set must encode to some bytes even when it has no states, a case the second seed of
    // seedsElementState aims at.
    const QByteArray written = encodeElementStateSet(*states, &error);
    require(!written.isEmpty(), "element states that were read cannot be written");
    const std::optional<ElementStateSet> again = decodeElementStateSet(written);
    // The size check catches states that were added or lost; the loop below then compares
    // contents.
    require(again.has_value() && again->size() == states->size(), "element states read back different");
    // States are matched by id, not by position, so the order in which the set is written does not
    // matter. Each pair is compared through toPlist.
    for (const ElementState& state : *states)
        require(again->value(state.id).toPlist() == state.toPlist(), "an element state reads back different");
}

QList<QByteArray> seedsElementState()
{
    // An element with a mask. The mask is a few plain bytes, not a picture.
    ElementState element;
    element.id = QUuid::fromString(QStringLiteral("{6B29FC40-CA47-1067-B31D-00DD010662DA}"));
    element.ID = QStringLiteral("7");
    element.elementID = 7;
    element.hasMask = true;
    element.elementMask = QByteArray("mask");
    ElementState image;
    // A different id from the element above, since both states go into one set keyed by id.
    image.id = QUuid::fromString(QStringLiteral("{1B29FC40-CA47-1067-B31D-00DD010662DA}"));
    image.stateType = StateType::image;
    image.ID = QStringLiteral("999");
    // Each state is stored under its own id, the field runElementState looks it up by.
    return {encodeElementStateSet({{element.id, element}, {image.id, image}}), encodeElementStateSet({})};
}

} // namespace fuzz
