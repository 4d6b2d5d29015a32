// One slider row of a grading panel: the kind it adjusts, its caption, its
// range and the value a reset puts back. Made once when the panel is built
// and never changed; the panel keeps the row's value at index `i`.
#pragma once

#include "editor/panels/AdjustmentType.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <tuple>

// A closed range of doubles, lower ≤ upper.
struct ClosedRange {
    double lower = 0;
    double upper = 1;

    double span() const { return upper - lower; }
    bool operator==(const ClosedRange&) const = default;
};

struct EditParameter {
    QUuid id = QUuid::createUuid();
    int i = 0;
    AdjustmentType name = AdjustmentType::exposure;
    QString Title;
    ClosedRange range;
    double defaultValue = 0;

    // The amount the step buttons move the value: 0.01 for a span up to 1,
    // 0.05 up to 2, 0.1 beyond.
    double step() const;
    // One step up, stopping at the upper bound; one step down, stopping at the lower.
    double steppedUp(double value) const;
    double steppedDown(double value) const;
};

// Rows built in order: each row's `i` is its position.
QList<EditParameter> makeEditParameters(
    const QList<std::tuple<AdjustmentType, QString, ClosedRange, double>>& rows);
