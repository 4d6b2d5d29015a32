// A render core for model tests: holds a base photo and a mask and records
// the presets it was asked to apply.
#pragma once

#include "model/OEImage.h"
#include "model/RenderCoreInterface.h"

#include <QImage>
#include <QList>

#include <memory>

class FakeRenderCore : public RenderCoreInterface {
public:
    std::shared_ptr<OEImage> image() const override { return baseImage; }
    QImage maskImage() const override { return mask; }
    void applyPreset(qint64 presetNumber) override { appliedPresets.append(presetNumber); }

    // Installs a base photo of the given size and answers its live record.
    OEImageProperties& installPhoto(int width = 8, int height = 6)
    {
        QImage photo(width, height, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        baseImage = std::make_shared<OEImage>(photo);
        return *baseImage->ip;
    }

    std::shared_ptr<OEImage> baseImage;
    QImage mask;
    QList<qint64> appliedPresets;
};

// Makes `core` the shared render core for the lifetime of the object.
class ScopedRenderCore {
public:
    explicit ScopedRenderCore(RenderCoreInterface& core)
    {
        RenderCoreInterface::setSharedProvider([&core] { return &core; });
    }
    ~ScopedRenderCore() { RenderCoreInterface::setSharedProvider({}); }
};
