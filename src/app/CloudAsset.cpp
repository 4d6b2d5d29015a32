#include "app/CloudAsset.h"

#include <QFile>

CloudAsset::~CloudAsset()
{
    if (!filePath_.isEmpty())
        QFile::remove(filePath_);
}
