// The element state: identity by id, its 22 required keys, and the coded set.
#include "model/ElementState.h"

#include "platform/plist/PlistValue.h"

#include <gtest/gtest.h>

using platform::PlistDictionary;
using platform::PlistValue;

namespace {

// The order counts: the encoding test compares these names with the dictionary's entries position
// by position.
const char* const kStateKeys[] = {
    "id", "stateType", "ID", "elementID", "ep", "center", "bounds", "transform", "contentTransform",
    "shadowTransform", "reflectionTransform", "alpha", "isFlipped", "shadowWarp", "hasMask", "elementMask",
    "isDeleted", "index", "isVisible", "isLocked", "image", "ip",
};

// Gives the fields distinct, recognisable values, so that one which is lost or swapped on the way
// shows up in a comparison. Each call makes a new id, so two samples are never equal.
ElementState sampleState()
{
    ElementState state;
    state.id = QUuid::createUuid();
    state.stateType = StateType::mask;
    state.ID = QStringLiteral("element-7");
    state.elementID = 42;
    state.ep.opacity = 0.25f;
    state.ep.hazeColor = QVector3D(0.5f, 0.25f, 1.f);
    state.center = QPointF(120.5, -3.25);
    state.bounds = QRectF(1, 2, 300, 200.5);
    state.transform = QTransform(0.5, 0.25, -0.25, 0.5, 10, 20);
    state.contentTransform = QTransform(-1, 0, 0, 1, 0, 0);
    state.shadowTransform = QTransform(1, 0, 0, 1, 3, 4);
    state.reflectionTransform = QTransform(1, 0, 0, -1, 0, 9);
    state.alpha = 0.75f;
    state.isFlipped = true;
    state.shadowWarp = QPointF(0.5, 1.2);
    state.hasMask = true;
    // The length is given explicitly: 15 bytes, without the terminating null of the literal.
    state.elementMask = QByteArray("\x89PNG mask bytes", 15);
    state.isDeleted = true;
    state.index = 3;
    state.isVisible = false;
    state.isLocked = true;
    state.image = QByteArray(1000, '\x07');
    state.ip.presetID = 12;
    state.ip.colorShift = QVector3D(1, 2, 3);
    return state;
}

// Equality of two states looks at the id alone, so tests that need to compare the whole content
// compare these dictionaries instead.
PlistDictionary encodedState(const ElementState& state)
{
    return state.toPlist().toDictionary();
}

} // namespace

TEST(ElementState, IdentityIsTheIdAlone)
{
    ElementState a = sampleState();
    ElementState b = a;
    // Changes a geometric field and the similarly named ID, neither of which takes part in
    // equality.
    b.center = QPointF(999, 999);
    b.ID = QStringLiteral("other");
    EXPECT_TRUE(a == b);
    // Equal states must have equal hashes, or a hashed container could hold the same element
    // twice.
    EXPECT_EQ(qHash(a), qHash(b));
    b.id = QUuid::createUuid();
    EXPECT_FALSE(a == b);
}

TEST(ElementState, EncodesExactlyTheTwentyTwoKeysAndRoundTrips)
{
    const ElementState state = sampleState();
    const PlistDictionary dictionary = encodedState(state);
    ASSERT_EQ(dictionary.size(), 22);
    // Checks the order as well as the names, so inserting a new key in the middle of the encoding
    // fails here.
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(dictionary.entries().at(i).first, QLatin1String(kStateKeys[i]));
    // The id is written in upper case and without braces, unlike the default form of
    // QUuid::toString().
    EXPECT_EQ(dictionary.value(QStringLiteral("id")).toString(),
              state.id.toString(QUuid::WithoutBraces).toUpper());
    // The state type is stored as a number, and mask is 1. Renumbering the types would change the
    // meaning of data already saved.
    EXPECT_EQ(dictionary.value(QStringLiteral("stateType")).toInt64(), 1);
    EXPECT_EQ(dictionary.value(QStringLiteral("ep")).size(), 51);
    EXPECT_EQ(dictionary.value(QStringLiteral("ip")).size(), 132);
    // Only the six affine numbers are stored, not the full 3 by 3 matrix.
    EXPECT_EQ(dictionary.value(QStringLiteral("transform")).size(), 6);

    // Goes through real binary bytes, so the number and data types must survive the file format
    // and not only the conversion in memory.
    const QByteArray bytes = state.toPlist().toBinary();
    const std::optional<PlistValue> parsed = PlistValue::parse(bytes);
    ASSERT_TRUE(parsed);
    QString error;
    const std::optional<ElementState> back = ElementState::fromPlist(*parsed, &error);
    ASSERT_TRUE(back) << error.toStdString();
    // Comparing the states with == would prove only that the id came back; the dictionaries cover
    // all 22 fields.
    EXPECT_TRUE(encodedState(*back) == dictionary);
    EXPECT_EQ(back->stateType, StateType::mask);
    EXPECT_EQ(back->transform, state.transform);
    EXPECT_EQ(back->image, state.image);
    EXPECT_TRUE(back->ep == state.ep);
    EXPECT_TRUE(back->ip == state.ip);
}

TEST(ElementState, EmptyMaskBytesStayEmptyData)
{
    ElementState state = sampleState();
    // The mask is emptied while hasMask stays true. Since every key is required, an empty mask has
    // to be written as empty data; leaving the key out would make the record unreadable.
    state.elementMask.clear();
    const PlistDictionary dictionary = encodedState(state);
    ASSERT_TRUE(dictionary.value(QStringLiteral("elementMask")).isData());
    const std::optional<ElementState> back = ElementState::fromPlist(PlistValue(dictionary));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->elementMask.isEmpty());
}

TEST(ElementState, EveryKeyIsRequired)
{
    const PlistDictionary full = encodedState(sampleState());
    for (const char* key : kStateKeys) {
        SCOPED_TRACE(key);
        // Each round starts from the full record again, so exactly one key is missing at a time.
        PlistDictionary input = full;
        input.remove(QLatin1String(key));
        QString error;
        EXPECT_FALSE(ElementState::fromPlist(PlistValue(input), &error));
        // The message has to name the missing key, so that a broken record can be traced to its
        // field.
        EXPECT_TRUE(error.contains(QLatin1String(key))) << error.toStdString();
    }
}

TEST(ElementState, WrongValuesFailTheRecord)
{
    struct Case {
        const char* key;
        PlistValue value;
    };
    // Values are not converted: 1 does not pass for a boolean, true does not pass for a number,
    // and the text "3" does not pass for an index. The numbers 3 and -1 lie outside the state
    // types, 1.5 is no integer, and the short arrays lack coordinates, as with a transform of two
    // numbers instead of six.
    const Case cases[] = {
        {"id", PlistValue(QStringLiteral("not-a-uuid"))},
        {"id", PlistValue(5LL)},
        {"stateType", PlistValue(3LL)},
        {"stateType", PlistValue(-1LL)},
        {"stateType", PlistValue(QStringLiteral("image"))},
        {"ID", PlistValue(999LL)},
        {"elementID", PlistValue(1.5)},
        {"ep", PlistValue(QStringLiteral("ep"))},
        {"center", PlistValue(platform::PlistArray{PlistValue(1.0)})},
        {"bounds", PlistValue(platform::PlistArray{PlistValue(1.0), PlistValue(2.0)})},
        {"transform", PlistValue(platform::PlistArray{PlistValue(1.0), PlistValue(0.0)})},
        {"alpha", PlistValue(true)},
        {"isFlipped", PlistValue(1LL)},
        {"elementMask", PlistValue(QStringLiteral("bytes"))},
        {"index", PlistValue(QStringLiteral("3"))},
        {"image", PlistValue(7LL)},
    };
    const PlistDictionary full = encodedState(sampleState());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        PlistDictionary input = full;
        // Just one field of an otherwise good record is spoilt, so a refusal can only come from
        // that field.
        input.insert(QLatin1String(c.key), c.value);
        EXPECT_FALSE(ElementState::fromPlist(PlistValue(input)));
    }
    // A failure inside a nested record fails the state.
    PlistDictionary badNested = full;
    PlistDictionary ep = full.value(QStringLiteral("ep")).toDictionary();
    // The opacity becomes text where a number belongs, one level below the state.
    ep.insert(QStringLiteral("opacity"), PlistValue(QStringLiteral("1")));
    badNested.insert(QStringLiteral("ep"), PlistValue(ep));
    QString error;
    EXPECT_FALSE(ElementState::fromPlist(PlistValue(badNested), &error));
    // The error gives the whole path with a dot, so a fault in a nested record is not mistaken for
    // one in the state itself.
    EXPECT_TRUE(error.contains(QStringLiteral("ep.opacity"))) << error.toStdString();
}

TEST(ElementState, SetRoundTripsAndKeepsTheFirstOfTwoEqualStates)
{
    ElementStateSet states;
    for (int i = 0; i < 5; ++i) {
        // The new id in every sample keeps the five states apart; the index from 0 to 4 marks
        // which is which.
        ElementState state = sampleState();
        state.index = i;
        states.insert(state.id, state);
    }
    QString error;
    const QByteArray bytes = encodeElementStateSet(states, &error);
    // The encoder reports a failure through empty bytes, so this has to be checked before
    // decoding.
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    std::optional<ElementStateSet> back = decodeElementStateSet(bytes, &error);
    ASSERT_TRUE(back) << error.toStdString();
    ASSERT_EQ(back->size(), 5);
    for (const ElementState& state : states)
        EXPECT_TRUE(encodedState(back->value(state.id)) == encodedState(state));

    // Reversed order and a duplicate id: the first dictionary wins.
    const std::optional<PlistValue> root = PlistValue::parse(bytes);
    ASSERT_TRUE(root);
    platform::PlistArray array = root->toArray();
    // Reversing the array shows that decoding does not depend on the order in which the states
    // were written.
    std::reverse(array.begin(), array.end());
    PlistDictionary duplicate = array.first().toDictionary();
    // The copy keeps the id and differs only in its index. As the original has an index from 0 to
    // 4, finding 99 afterwards would mean that the later entry had won.
    duplicate.insert(QStringLiteral("index"), PlistValue(99LL));
    array.append(PlistValue(duplicate));
    back = decodeElementStateSet(PlistValue(array).toBinary(), &error);
    ASSERT_TRUE(back);
    // The array now has six entries but only five ids. A repeated id is dropped quietly and is not
    // an error.
    EXPECT_EQ(back->size(), 5);
    const QUuid firstId = QUuid::fromString(array.first().value(QStringLiteral("id")).toString());
    EXPECT_EQ(back->value(firstId).index, array.first().value(QStringLiteral("index")).toInt64());

    // One bad member fails the whole set; so does a root that is not an array.
    array.append(PlistValue(PlistDictionary()));
    EXPECT_FALSE(decodeElementStateSet(PlistValue(array).toBinary()));
    // An empty dictionary as the root is refused; it is not read as a set without members.
    EXPECT_FALSE(decodeElementStateSet(PlistValue(PlistDictionary()).toBinary(), &error));
    EXPECT_FALSE(decodeElementStateSet(QByteArray("nonsense")));
}
