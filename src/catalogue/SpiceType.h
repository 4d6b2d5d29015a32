// A style "spice" record. No table fills it; the catalogue's list stays empty.
#pragma once

#include <QString>

class SpiceType {
public:
    qint64 spiceID = 0;
    qint64 categoryID = 0;
    QString category;
    QString name;
    QString iconPath;
    QString notes;
};
