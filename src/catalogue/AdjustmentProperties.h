// One row of the adjustments table ("adjustment_types_data"): a slider's
// name, title, default and range kind. Loaded; no screen reads it yet.
#pragma once

#include <QString>
#include <QUuid>

class AdjustmentProperties {
public:
    QUuid id = QUuid::createUuid();
    qint64 ID0 = 0;
    QString name = QStringLiteral("blur");
    QString title = QStringLiteral("Blur");
    float defaultValue = 0;
    QString iconPath = QStringLiteral("icon-lensBlur.png");
    qint64 sliderRange = 0;
    bool visible = true;
};
