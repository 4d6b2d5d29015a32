// The base of the stock-photo requests: an operation that keeps its own
// executing and finished flags, announces every set of either (also one that
// does not change the value) so that a queue can follow it, and keeps its
// failure in `error` for whoever reads it once the operation has finished.
#pragma once

#include "browse/explore/stockphotos/StockPhotoError.h"
#include "platform/dispatch/OperationQueue.h"

#include <optional>

class ConcurrentOperation : public platform::Operation {
public:
    std::optional<StockPhotoError> error;

    bool isExecuting() const override { return overrideExecuting_; }
    bool isFinished() const override { return overrideFinished_; }
    void setExecuting(bool executing);
    void setFinished(bool finished);

    // Executing becomes true; a cancelled operation (or one with a cancelled
    // dependency) cancels itself and finishes without running `main`.
    void start() override;

private:
    bool overrideExecuting_ = false;
    bool overrideFinished_ = false;
};
