// One video effect preset of the video creation screens (a row of
// "video_presets_data").
#pragma once

#include <QString>
#include <QUuid>

class VideoPresetType {
public:
    QUuid id = QUuid::createUuid();
    qint64 presetID = 0;
    qint64 categoryID = 0;
    QString category;
    QString name;
    QString effect;
    QString model;
    QString iconPath;
    QString prompt;
};
