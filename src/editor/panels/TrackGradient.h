// The fill of a slider row's track, by the raw name of the row's kind:
// blue–white–orange for "temperature", green–white–purple for "tint",
// translucent grey to translucent white for every other kind. The gradient
// runs from the track's leading to its trailing edge (object-bounding
// coordinates, so it stretches over whatever rectangle it fills).
#pragma once

#include <QLinearGradient>
#include <QString>

QLinearGradient trackGradient(const QString& rawName);
