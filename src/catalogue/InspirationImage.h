// One demo image with the prompt that made it (a row of "inspiration_data").
#pragma once

#include <QString>

class InspirationImage {
public:
    qint64 ID = 0;
    qint64 categoryID = 0;
    QString category;
    QString imagePath;
    QString iconPath;
    QString prompt;
    QString model = QStringLiteral("Leonardo");
    qint64 modelID = 2;
    QString notes;
    qint64 aspectRatio = 0;
};
