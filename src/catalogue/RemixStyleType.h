// One style of the remix screen (a row of "remix_styles").
#pragma once

#include <QString>
#include <QUuid>

class RemixStyleType {
public:
    QUuid id = QUuid::createUuid();
    qint64 styleID = 0;
    qint64 categoryID = 0;
    QString category;
    QString name;
    QString iconPath;
    QString prompt;
};
