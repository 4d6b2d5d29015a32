// Applying one row of the blur-type table to the base photo: the render
// core's operation behind the lens-blur panel's presets. It only writes
// fields of the live image properties; rendering and saving are the caller's.
#pragma once

#include <QList>
#include <QtGlobal>

class BlurType;
class RenderCoreInterface;

// Copies the lens settings of row `n` of `blurTypes` into the base photo's
// live record and resets the blur mask's placement. Nothing changes when the
// core has no base photo or `n` is not a row of the table.
void applyBlurType(RenderCoreInterface& core, const QList<BlurType>& blurTypes, qint64 n);
