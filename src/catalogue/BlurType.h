// One lens-blur preset of the lens-blur panel (a row of "blur_types_data").
// Rows are numbered 0, 1, 2, ... in table order: the number is also the row's
// position, which the panel and the mask lookup rely on.
#pragma once

#include "catalogue/BlurMethod.h"

#include <QPointF>
#include <QString>
#include <QUuid>
#include <QVector3D>

class BlurType {
public:
    QUuid id = QUuid::createUuid();
    qint64 blurTypeID = 0;
    qint64 categoryID = 0;
    qint64 categoryItem = 0;
    qint64 category = 0;
    BlurMethod blurMethod = BlurMethod::lensfilter;
    QString blurName;
    bool visible = true;
    QString filterGroup;
    float blur = 0;
    float distortion = 0;
    qint64 distortionType = 1;
    bool distortionCentered = true;
    float apertureType = 0;
    float blurAspect = 0.4f;
    QString maskImage = QStringLiteral("blankMask.png");
    qint64 lightOverlayType = 0;
    bool useMask = true;
    float edgeGlare = 0;
    float rgbSplit = 0;
    qint64 rgbSplitType = 0;
    QVector3D colorShift{0, 0, 0};
    QPointF tiltShift{0.5, 0.5};
    float blurSoft = 0;
    float rimBoost = 0;
    float blurStar = 0;
    float focusDrift = 0;
    float blurHighlights = 0.3f;
    float saturation = 1.0f;
    QString iconPath;
    QString notes;
};
