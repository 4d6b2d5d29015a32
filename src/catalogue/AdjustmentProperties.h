// One row of the adjustments table ("adjustment_types_data"): a slider's
// name, title, default and range kind. The editor does not load the table
// and no screen reads these records: the grading sliders are described by
// their slider rows in the editor (AdjustmentSliders).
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
