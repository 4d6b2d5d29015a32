// The Flux 1.1 Pro request through the prediction proxy: one image URL
// within 60 seconds, then the shared download and hand-over.
#pragma once

#include "ai/image/requests/ImageRequest.h"

class FluxRequest final : public ImageRequest {
public:
    static constexpr double waitSeconds = 60.0;

    using ImageRequest::ImageRequest;
    void start() override;
};
