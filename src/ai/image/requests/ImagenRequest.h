// The Imagen request through the hosted image model, whose answer carries
// the pictures themselves: no download.
#pragma once

#include "ai/image/requests/ImageRequest.h"

class ImagenRequest final : public ImageRequest {
public:
    static constexpr const char* location = "us-central1";
    static constexpr const char* modelName = "imagen-3.0-generate-002";
    static constexpr double timeoutSeconds = 180.0;

    using ImageRequest::ImageRequest;
    void start() override;
};
