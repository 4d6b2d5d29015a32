// The self-contained snapshot of one thing on the canvas: one element, a mask,
// or the base photo's image properties. It is the unit of undo, of the last
// session and of the element set inside a project. Two states are equal when
// their `id`s are equal, whatever else they hold; a set of states therefore
// keeps one state per `id`.
#pragma once

#include "common/DeferredPng.h"
#include "model/OEElementProperties.h"
#include "model/OEImageProperties.h"

#include <QByteArray>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QUuid>

#include <optional>

namespace platform {
class PlistValue;
class RecordCoder;
}

// What a state describes; coded as its integer value.
enum class StateType : qint64 {
    element = 0,
    mask = 1,
    image = 2,
};

struct ElementState {
    QUuid id;
    StateType stateType = StateType::element;
    // The element view's own identifier; "999" for the image state.
    QString ID;
    qint64 elementID = 0;
    OEElementProperties ep;
    QPointF center;
    QRectF bounds;
    QTransform transform;
    QTransform contentTransform;
    QTransform shadowTransform;
    QTransform reflectionTransform;
    float alpha = 1.f;
    bool isFlipped = false;
    QPointF shadowWarp = QPointF(0.5, 1.2);
    bool hasMask = false;
    // PNG bytes of the element's painted mask; a freshly painted mask is held
    // as its picture until the bytes are first needed.
    DeferredPng elementMask;
    bool isDeleted = false;
    qint64 index = 0;
    bool isVisible = true;
    bool isLocked = false;
    // PNG bytes of the element's own picture (or the blank placeholder).
    QByteArray image;
    OEImageProperties ip;

    // Identity is the `id` alone.
    bool operator==(const ElementState& other) const { return id == other.id; }

    // Field-by-field coding under the field names, all 22 keys. Every key is
    // required; a missing key, a value of the wrong type or a `stateType`
    // other than 0, 1 or 2 fails the whole record.
    void code(platform::RecordCoder& coder);

    // Property-list form: a dictionary holding all 22 keys.
    platform::PlistValue toPlist() const;
    static std::optional<ElementState> fromPlist(const platform::PlistValue& value,
                                                 QString* error = nullptr);
};

inline size_t qHash(const ElementState& state, size_t seed = 0)
{
    return qHash(state.id, seed);
}

// A set of states keyed by `id`: inserting a state replaces the member with
// the same `id`.
using ElementStateSet = QHash<QUuid, ElementState>;

// The set as a property list whose root is an array of state dictionaries,
// in no defined order (binary output).
QByteArray encodeElementStateSet(const ElementStateSet& states, QString* error = nullptr);
// Fails as a whole when the root is not an array or any member fails; of two
// members with the same `id` the first is kept.
std::optional<ElementStateSet> decodeElementStateSet(const QByteArray& data, QString* error = nullptr);
