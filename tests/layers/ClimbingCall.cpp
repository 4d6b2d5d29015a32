// A file of the render layer as the layer's tests link it: with
// VISTALOOM_PROBE_CLIMBS it calls a function of the widgets layer above it,
// otherwise one of the storage layer below. The program is only linked,
// never run: the first form must fail to link, the second must link.
#ifdef VISTALOOM_PROBE_CLIMBS
#include "widgets/controls/ViewStyling.h"

int main() { return ViewStyling::shadowRadius(nullptr) > 0 ? 1 : 0; }
#else
#include "storage/PackageImageCoding.h"

#include <QImage>

int main() { return package_coding::pngData(QImage()).isEmpty() ? 0 : 1; }
#endif
