/*
 * Fetches an image by name from the current services' resources and ends the program through
 * qFatal when it is null.
 */
#include "render/kernels/FilterResources.h"

#include "platform/Services.h"
#include "platform/resources/Resources.h"

QImage requiredFilterImage(const QString& name)
{
    const QImage image = platform::Services::current().resources().image(name);
    if (image.isNull())
        qFatal("Filter resource \"%s\" is missing", qPrintable(name));
    return image;
}
