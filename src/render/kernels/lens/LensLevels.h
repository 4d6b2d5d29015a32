// The lens blur's per-pass state (see LensLevels.cpp): the strength grid,
// the reduced copies of the pass's input and their gathered results, made
// cooperatively by the pass's band threads, and the float blocks they live
// in.
#pragma once

#include "render/kernels/lens/LensSupport.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class FloatImage;

namespace lensBlur {

// Float buffers of the reduced copies, kept between renders: a render
// takes blocks of the sizes it needs and gives them back when its kernel is
// dropped, so repeated renders of one size touch no new pages. At most the
// blocks of a few renders are kept.
class PooledFloats {
public:
    PooledFloats() = default;
    // `count` floats at `borrowed` when given (memory lent by the executor,
    // neither owned nor pooled), otherwise a block from the pool.
    explicit PooledFloats(size_t count, float* borrowed = nullptr) : count_(count)
    {
        if (borrowed) {
            data_ = borrowed;
            return;
        }
        std::lock_guard lock(poolMutex());
        auto& pool = freeBlocks();
        for (auto it = pool.begin(); it != pool.end(); ++it)
            if (it->first == count) {
                owned_ = std::move(it->second);
                pool.erase(it);
                data_ = owned_.get();
                return;
            }
        owned_ = std::make_unique_for_overwrite<float[]>(count);
        data_ = owned_.get();
    }
    PooledFloats(PooledFloats&& other) noexcept { *this = std::move(other); }
    PooledFloats& operator=(PooledFloats&& other) noexcept
    {
        if (this != &other) {
            giveBack();
            owned_ = std::move(other.owned_);
            data_ = std::exchange(other.data_, nullptr);
            count_ = other.count_;
        }
        return *this;
    }
    ~PooledFloats() { giveBack(); }
    float* get() const { return data_; }

private:
    void giveBack()
    {
        data_ = nullptr;
        if (!owned_)
            return;
        std::lock_guard lock(poolMutex());
        auto& pool = freeBlocks();
        pool.emplace_back(count_, std::move(owned_));
        if (pool.size() > 48)
            pool.erase(pool.begin());
    }
    static std::mutex& poolMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::pair<size_t, std::unique_ptr<float[]>>>& freeBlocks()
    {
        static std::vector<std::pair<size_t, std::unique_ptr<float[]>>> blocks;
        return blocks;
    }

    std::unique_ptr<float[]> owned_;
    float* data_ = nullptr;
    size_t count_ = 0;
};

// The blur strength of one pass on a coarse grid, the reduced copies of
// its input and their gathered results, built cooperatively: every band
// thread that arrives takes tiles of the current phase until none are
// left, then waits for the tiles others hold. Nobody waits for work that no
// running thread holds, so this never stalls whatever the number of
// threads (the single-threaded reference does not use it).
class Levels {
public:
    // The strength is worked out every gridStep pixels and interpolated
    // between: the guides are smooth at that scale (a 512-pixel mask over a
    // 4032-pixel photo changes in 8-pixel steps), and the mask placement,
    // face and eye terms leave the per-pixel work. A pixel whose four grid
    // points are all 0 stays exactly sharp.
    static constexpr int gridStep = 4;

    struct Level {
        int width = 0, height = 0;
        PooledFloats records, result;
        Plane resultPlane() const { return {result.get(), qsizetype(width) * 4, width, height}; }
    };

    // Floats of the reduced copies (records and results) of an input of
    // width x height, as carved from lent memory.
    static size_t floatsFor(int width, int height, const LensParameters& p);

    // The copies of `in` live in `lent` when it holds floatsFor(...)
    // floats, otherwise in pooled blocks. `columns` are the tap sets as
    // columns (tapColumns), smaller sets first.
    Levels(const FloatImage& in, const LensParameters& p, const std::vector<std::vector<float>>& columns, float* lent,
           size_t lentFloats);

    const Level& level(int l) const { return levels_[size_t(l)]; }
    // Blur radii in pixels of full-size row y.
    void radiusRow(int y, float* out) const;
    // Blur radius in pixels at full-size pixel coordinates (x, y).
    float radiusAt(float x, float y) const;
    // Takes tiles of the work until it is all done (by this thread or
    // others); every band thread calls this before reading the copies.
    void takePart();

private:
    struct Phase {
        int tiles = 0;
        std::function<void(int)> run;
        std::atomic<int> next{0};
        int done = 0; // guarded by mutex_
    };

    void addPhase(int tiles, std::function<void(int)> run);
    void fillGrid(int first, int rows);
    // Level l from level l - 1 (the input for l = 1).
    void reduce(int l, int first, int rows);
    // The aperture gather of level l where the composite may read it.
    void gatherLevel(int l, int first, int rows);

    const FloatImage* in_;
    const LensParameters& p_;
    const std::vector<std::vector<float>>* columns_; // the tap sets as columns
    int channels_ = ownWeights; // how the taps weigh the channels
    PooledFloats grid_;
    int gridWidth_ = 0, gridHeight_ = 0;
    std::vector<Level> levels_;
    std::vector<std::unique_ptr<Phase>> phases_;
    std::mutex mutex_;
    std::condition_variable finished_;
};

} // namespace lensBlur
