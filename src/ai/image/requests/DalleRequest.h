// The DALLE request: the endpoint check, the callable "get_image_openaix"
// with the size of the chosen aspect, then the shared download and hand-over.
#pragma once

#include "ai/image/requests/ImageRequest.h"

class DalleRequest final : public ImageRequest {
public:
    using ImageRequest::ImageRequest;
    void start() override;
};
