// Texture images the filters load by resource name when they are
// constructed. A missing one is fatal, like a missing kernel.
#pragma once

#include <QImage>
#include <QString>

QImage requiredFilterImage(const QString& name);
