// One generation style of the AI image, analyze and video screens (a row of
// "style_types_data").
#pragma once

#include <QString>

class StyleType {
public:
    qint64 styleID = 0;
    qint64 categoryID = 0;
    QString category;
    QString name;
    QString keys;
    QString iconPath;
    QString imagePath;
    QString elementID;
    float weight = 1.0f;
    QString description;
    QString notes;
};
