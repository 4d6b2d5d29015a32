// The catalogue behind the generative screens and the lens-blur panel: seven
// tab-separated tables read through the delimited-text reader into lists of
// records, plus the mask image of a blur type. The editor's view load runs
// six of the loaders once; it leaves the adjustments table unloaded, since
// the grading sliders are described by their slider rows in the editor.
#pragma once

#include "catalogue/AdjustmentProperties.h"
#include "catalogue/BlurType.h"
#include "catalogue/InspirationImage.h"
#include "catalogue/PromptDetail.h"
#include "catalogue/RemixStyleType.h"
#include "catalogue/SpiceType.h"
#include "catalogue/StyleType.h"
#include "catalogue/VideoPresetType.h"

#include <QImage>
#include <QList>
#include <QString>

namespace platform {
class Resources;
}

class KestruneData {
public:
    // The one catalogue, made on first use over the current services' resources.
    static KestruneData& shared();
    // Drops the shared instance (tests, between service sets).
    static void resetShared();

    explicit KestruneData(platform::Resources& resources);
    virtual ~KestruneData();

    QList<BlurType> blurTypes;
    QList<StyleType> styleTypes;
    QList<SpiceType> spiceTypes;
    QList<AdjustmentProperties> adjustmentTypes;
    QList<PromptDetail> promptDetails;
    QList<InspirationImage> InspirationImages;
    QList<RemixStyleType> remixStyleTypes;
    QList<VideoPresetType> videoPresetTypes;

    // The mask of blur type `n` (its row position), else "blankMask.png",
    // else a null image.
    virtual QImage blurMaskImage(qint64 n) const;
    virtual void loadBlurTypes();
    virtual void loadVideoPresetTypes();
    virtual void loadRemixStyleTypes();
    virtual void loadStyleTypes();
    virtual void loadPromptDetails();
    virtual void loadInspirationImages();
    virtual void loadAdjustmentTypes();

private:
    platform::Resources& resources_;
};
