/*
 * Deletes the owned file when the asset is destroyed, unless the path is empty.
 */
#include "common/CloudAsset.h"

#include <QFile>

CloudAsset::~CloudAsset()
{
    if (!filePath_.isEmpty())
        QFile::remove(filePath_);
}
