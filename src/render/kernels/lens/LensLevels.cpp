// The lens blur's per-pass state: the blur strength on a coarse grid, the
// reduced copies of the pass's input and their gathered results. Built
// once per pass by whichever band threads arrive first, all sharing the
// work, in memory the executor lends out of a float picture the pass
// leaves idle (or in pooled blocks when none is lent). Radii are in pixels
// of the copy they belong to; records hold a pixel's colour and radius.
#include "render/kernels/lens/LensLevels.h"

#include "render/kernels/FloatImage.h"
#include "render/kernels/lens/LensBlockGathers.h"
#include "render/kernels/lens/LensPixelGathers.h"

#include <cmath>

#include <immintrin.h>

namespace lensBlur {

namespace {

// The 2 x 2 highlight-weighted averages of Levels::reduce for pixels
// [0, count) of a reduced copy's row, two pixels at a time (one in each
// half of the vectors): the same operations in the same order per channel.
// `row0` and `row1` are the source rows, pixels `step` floats apart; every
// pixel's block must lie inside them. Writes the colours of the records
// in `out` (their radius is left to the caller) and returns the number of
// pixels done, the rest (at most one) being the caller's.
__attribute__((target("avx2"))) int reduceColoursAvx2(const float* row0, const float* row1, int step, int count,
                                                      float highlights, float* out)
{
    const __m256 luma = _mm256_setr_ps(0.2126f, 0.7152f, 0.0722f, 0.f, 0.2126f, 0.7152f, 0.0722f, 0.f);
    const __m256 half = _mm256_set1_ps(0.5f), two = _mm256_set1_ps(2.f), one = _mm256_set1_ps(1.f);
    const __m256 zero = _mm256_setzero_ps(), boost = _mm256_set1_ps(highlights * 12.f);
    int x = 0;
    for (; x + 2 <= count; x += 2) {
        const qsizetype a = qsizetype(2 * x) * step, b = a + step, c = b + step, d = c + step;
        // The block's four pixels, in Levels::reduce's order, for pixels x and x + 1.
        const __m256 p[4] = {_mm256_loadu2_m128(row0 + c, row0 + a), _mm256_loadu2_m128(row0 + d, row0 + b),
                             _mm256_loadu2_m128(row1 + c, row1 + a), _mm256_loadu2_m128(row1 + d, row1 + b)};
        __m256 acc = zero, sum = zero;
        for (const __m256 v : p) {
            // highlightWeight in every lane of each half: the luma summed in
            // the order a dot-product instruction sums it, (r + g) + (b + 0),
            // with cheaper instructions.
            const __m256 products = _mm256_mul_ps(v, luma);
            const __m256 pairs = _mm256_add_ps(products, _mm256_permute_ps(products, _MM_SHUFFLE(2, 3, 0, 1)));
            const __m256 l = _mm256_add_ps(pairs, _mm256_permute_ps(pairs, _MM_SHUFFLE(1, 0, 3, 2)));
            const __m256 t = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(_mm256_sub_ps(l, half), two), zero), one);
            const __m256 w = _mm256_add_ps(one, _mm256_mul_ps(_mm256_mul_ps(boost, t), t));
            sum = _mm256_add_ps(sum, w);
            acc = _mm256_add_ps(acc, _mm256_mul_ps(w, v));
        }
        const __m256 result = _mm256_mul_ps(acc, _mm256_div_ps(one, sum));
        _mm256_storeu2_m128(out + qsizetype(x + 1) * kRecordFloats, out + qsizetype(x) * kRecordFloats, result);
    }
    return x;
}

// The reduced copies' sizes for an input of width x height: level l
// (1 .. levels) is (w + 1) / 2 x (h + 1) / 2 of level l - 1.
QSize lensLevelSize(int width, int height, int level)
{
    for (int l = 1; l <= level; ++l) {
        width = std::max(1, (width + 1) / 2);
        height = std::max(1, (height + 1) / 2);
    }
    return {width, height};
}

// Floats of a block carved from lent memory, rounded up to keep every
// block 64-byte aligned.
size_t lensAlignedFloats(size_t floats) { return (floats + 15) / 16 * 16; }

} // namespace

// Floats of the reduced copies (records and results) of an input of
// width x height, as carved from lent memory.
size_t Levels::floatsFor(int width, int height, const LensParameters& p)
{
    size_t floats = 0;
    for (int l = 1; l <= p.levels; ++l) {
        const QSize size = lensLevelSize(width, height, l);
        const size_t n = size_t(size.width()) * size_t(size.height());
        floats += lensAlignedFloats(n * kRecordFloats) + lensAlignedFloats(n * 4);
    }
    return floats;
}

// The copies live in `lent` when it holds floatsFor(...) floats,
// otherwise in pooled blocks.
Levels::Levels(const FloatImage& in, const LensParameters& p, const std::vector<std::vector<float>>& columns,
               float* lent, size_t lentFloats)
    : in_(&in), p_(p), columns_(&columns), channels_(tapChannels(p))
{
    gridWidth_ = (in.width() - 1) / gridStep + 2;
    gridHeight_ = (in.height() - 1) / gridStep + 2;
    grid_ = PooledFloats(size_t(gridWidth_) * size_t(gridHeight_));
    levels_.resize(size_t(p.levels) + 1);
    float* next = lent && lentFloats >= floatsFor(in.width(), in.height(), p) ? lent : nullptr;
    auto block = [&next](size_t floats) {
        PooledFloats b(floats, next);
        if (next)
            next += lensAlignedFloats(floats);
        return b;
    };
    for (int l = 1; l <= p.levels; ++l) {
        const QSize size = lensLevelSize(in.width(), in.height(), l);
        Level& level = levels_[size_t(l)];
        level.width = size.width();
        level.height = size.height();
        const size_t n = size_t(level.width) * size_t(level.height);
        level.records = block(n * kRecordFloats);
        level.result = block(n * 4);
    }
    constexpr int tileRows = 16;
    addPhase((gridHeight_ + tileRows - 1) / tileRows, [this](int t) { fillGrid(t * tileRows, tileRows); });
    for (int l = 1; l <= p.levels; ++l) {
        const int tiles = (levels_[size_t(l)].height + tileRows - 1) / tileRows;
        addPhase(tiles, [this, l](int t) { reduce(l, t * tileRows, tileRows); });
    }
    std::vector<std::pair<int, int>> gatherTiles;
    for (int l = 1; l <= p.levels; ++l)
        for (int y = 0; y < levels_[size_t(l)].height; y += tileRows)
            gatherTiles.emplace_back(l, y);
    addPhase(int(gatherTiles.size()), [this, gatherTiles](int t) {
        gatherLevel(gatherTiles[size_t(t)].first, gatherTiles[size_t(t)].second, tileRows);
    });
}

// Blur radii in pixels of full-size row y.
void Levels::radiusRow(int y, float* out) const
{
    const int j = y / gridStep;
    const float fy = float(y - j * gridStep) * (1.f / gridStep);
    const float* g0 = grid_.get() + qsizetype(j) * gridWidth_;
    const float* g1 = g0 + gridWidth_;
    const float scale = p_.maximumRadius;
    const int width = in_->width();
    // A grid cell at a time: its corners read once, its four pixels
    // blended in one vector.
    static_assert(gridStep == 4, "a cell's pixels fill one vector");
    const __m128 steps = _mm_setr_ps(0.f, 0.25f, 0.5f, 0.75f);
    const __m128 down = _mm_set1_ps(fy), radius = _mm_set1_ps(scale);
    const int cells = width / gridStep;
    for (int i = 0; i < cells; ++i) {
        const __m128 top = _mm_add_ps(_mm_set1_ps(g0[i]), _mm_mul_ps(_mm_set1_ps(g0[i + 1] - g0[i]), steps));
        const __m128 bottom = _mm_add_ps(_mm_set1_ps(g1[i]), _mm_mul_ps(_mm_set1_ps(g1[i + 1] - g1[i]), steps));
        _mm_storeu_ps(out + i * gridStep,
                      _mm_mul_ps(_mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), down)), radius));
    }
    for (int x = cells * gridStep; x < width; ++x) {
        const int i = x / gridStep;
        const float fx = float(x - i * gridStep) * (1.f / gridStep);
        const float top = g0[i] + (g0[i + 1] - g0[i]) * fx;
        const float bottom = g1[i] + (g1[i + 1] - g1[i]) * fx;
        out[x] = (top + (bottom - top) * fy) * scale;
    }
}

// Blur radius in pixels at full-size pixel coordinates (x, y).
float Levels::radiusAt(float x, float y) const
{
    x = clampf(x * (1.f / gridStep), 0.f, float(gridWidth_ - 1));
    y = clampf(y * (1.f / gridStep), 0.f, float(gridHeight_ - 1));
    const int i = std::min(int(x), gridWidth_ - 2), j = std::min(int(y), gridHeight_ - 2);
    const float fx = x - float(i), fy = y - float(j);
    const float* g0 = grid_.get() + qsizetype(j) * gridWidth_ + i;
    const float* g1 = g0 + gridWidth_;
    const float top = g0[0] + (g0[1] - g0[0]) * fx;
    const float bottom = g1[0] + (g1[1] - g1[0]) * fx;
    return (top + (bottom - top) * fy) * p_.maximumRadius;
}

void Levels::takePart()
{
    for (auto& phase : phases_) {
        for (int t = phase->next.fetch_add(1); t < phase->tiles; t = phase->next.fetch_add(1)) {
            phase->run(t);
            std::lock_guard lock(mutex_);
            if (++phase->done == phase->tiles)
                finished_.notify_all();
        }
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return phase->done == phase->tiles; });
    }
}

void Levels::addPhase(int tiles, std::function<void(int)> run)
{
    auto phase = std::make_unique<Phase>();
    phase->tiles = tiles;
    phase->run = std::move(run);
    phases_.push_back(std::move(phase));
}

void Levels::fillGrid(int first, int rows)
{
    const float invW = 1.f / float(p_.width), invH = 1.f / float(p_.height);
    const int last = std::min(gridHeight_, first + rows);
    for (int j = first; j < last; ++j) {
        float* g = grid_.get() + qsizetype(j) * gridWidth_;
        const float v = (float(j * gridStep) + 0.5f) * invH;
        for (int i = 0; i < gridWidth_; ++i)
            g[i] = p_.strengthAt((float(i * gridStep) + 0.5f) * invW, v);
    }
}

// Level l from level l - 1 (the input for l = 1): 2 x 2 averages
// weighted towards highlights, so small lights survive the reduction.
void Levels::reduce(int l, int first, int rows)
{
    Level& dst = levels_[size_t(l)];
    const bool fromInput = l == 1;
    const Level& src = levels_[size_t(l - 1)];
    const int srcWidth = fromInput ? in_->width() : src.width;
    const int srcHeight = fromInput ? in_->height() : src.height;
    // Source pixels are 4 floats apart on the input, a record apart on a level.
    const int step = fromInput ? 4 : kRecordFloats;
    const float scale = float(1 << l), invScale = 1.f / scale;
    const float highlights = p_.highlights;
    const int last = std::min(dst.height, first + rows);
    for (int y = first; y < last; ++y) {
        const int sy0 = std::min(2 * y, srcHeight - 1), sy1 = std::min(2 * y + 1, srcHeight - 1);
        const float* row0 = fromInput ? in_->row(sy0) : src.records.get() + qsizetype(sy0) * srcWidth * step;
        const float* row1 = fromInput ? in_->row(sy1) : src.records.get() + qsizetype(sy1) * srcWidth * step;
        float* out = dst.records.get() + qsizetype(y) * dst.width * kRecordFloats;
        const float fy = (float(y) + 0.5f) * scale - 0.5f;
        // Pixels whose 2 x 2 block lies inside the source row, two at a time.
        const int done = vectorForms(p_)
            ? reduceColoursAvx2(row0, row1, step, std::min(dst.width, srcWidth / 2), highlights, out)
            : 0;
        for (int x = done; x < dst.width; ++x) {
            const int sx0 = std::min(2 * x, srcWidth - 1), sx1 = std::min(2 * x + 1, srcWidth - 1);
            const float* px[4] = {row0 + sx0 * step, row0 + sx1 * step, row1 + sx0 * step, row1 + sx1 * step};
            float acc[4] = {0, 0, 0, 0}, sum = 0.f;
            for (const float* c : px) {
                const float w = highlightWeight(c, highlights);
                sum += w;
                for (int k = 0; k < 4; ++k)
                    acc[k] += w * c[k];
            }
            float* rec = out + qsizetype(x) * kRecordFloats;
            const float inv = 1.f / sum;
            for (int k = 0; k < 4; ++k)
                rec[k] = acc[k] * inv;
        }
        for (int x = 0; x < dst.width; ++x)
            out[qsizetype(x) * kRecordFloats + 4] = radiusAt((float(x) + 0.5f) * scale - 0.5f, fy) * invScale;
    }
}

// The aperture gather of level l where the composite may read it. The
// composite reads level l for radii of R/2 to 2R of its pixels (level
// 1 from R/sqrt 2: below that the full-size gather alone is used); a
// pixel is gathered when its radius or a neighbour's lies within a
// factor 1.1 of that range, since the picture's radius between pixels
// lies between theirs. Elsewhere the level keeps its colour, which is
// never read.
void Levels::gatherLevel(int l, int first, int rows)
{
    Level& level = levels_[size_t(l)];
    const float R = p_.baseRadius;
    const float lowest = (l == 1 ? R / std::sqrt(2.f) : 0.5f * R) / 1.1f, highest = 2.f * R * 1.1f;
    const int width = level.width, height = level.height;
    const int last = std::min(height, first + rows);
    // The least and greatest radius of each column of the rows above, at
    // and below y; a pixel's 3 x 3 neighbourhood then spans three columns.
    std::vector<float> columnLow(static_cast<size_t>(width)), columnHigh(static_cast<size_t>(width));
    // A block's worth more than the width: the blocks run past the last
    // column, whose lanes are never wanted.
    std::vector<float> gatherRadius(static_cast<size_t>(width + kBlock));
    // 0 copied, 1 gathered, 2 gathered in a block
    std::vector<unsigned char> wanted(static_cast<size_t>(width + kBlock));
    // The tile's rows and those its taps reach (radii up to 4R, and the
    // bilinear footprint), as planes for the block gathers. Rows beyond
    // the copy's are its first or last again, and `pad` columns each
    // side repeat its first or last column: a block there then reads
    // what the clamped gather reads (the copy's edge), so it is gathered
    // like any other.
    const int reachRows = int(std::ceil(4.f * R)) + 2;
    const int pad = reachRows + 1;
    const int top = first - reachRows, bottom = last + reachRows;
    // The columns that may be gathered (all, unless narrowed below).
    int leftmost = 0, rightmost = width - 1;
    PooledFloats planarFloats; // one size for every tile, so the pool serves them all
    bool opaque = true;
    std::vector<const float*> planarRow;
    PlanarRows planar;
    if (!p_.pixelGathers) {
        // Only the columns that the tile's blocks may read: those of
        // pixels whose 3 x 3 neighbourhood of radii, over all the
        // tile's rows, meets the level's range (a superset of the
        // pixels gathered below), widened by the taps' reach.
        std::fill(columnLow.begin(), columnLow.end(), 1e30f);
        std::fill(columnHigh.begin(), columnHigh.end(), 0.f);
        for (int yy = std::max(0, first - 1); yy <= std::min(height - 1, last); ++yy) {
            const float* rec = level.records.get() + qsizetype(yy) * width * kRecordFloats + 4;
            for (int x = 0; x < width; ++x) {
                columnLow[size_t(x)] = std::min(columnLow[size_t(x)], rec[qsizetype(x) * kRecordFloats]);
                columnHigh[size_t(x)] = std::max(columnHigh[size_t(x)], rec[qsizetype(x) * kRecordFloats]);
            }
        }
        leftmost = width;
        rightmost = -1;
        for (int x = 0; x < width; ++x) {
            const size_t left = size_t(std::max(x - 1, 0)), right = size_t(std::min(x + 1, width - 1));
            const float lo = std::min({columnLow[left], columnLow[size_t(x)], columnLow[right]});
            const float hi = std::max({columnHigh[left], columnHigh[size_t(x)], columnHigh[right]});
            if (hi >= lowest && lo < highest) {
                leftmost = std::min(leftmost, x);
                rightmost = x;
            }
        }
        const int c0 = std::max(0, leftmost - kBlock - reachRows);
        const int c1 = std::min(width, rightmost + kBlock + reachRows + 1);
        const qsizetype planeFloats = qsizetype(width) + 2 * pad;
        const qsizetype rowFloats = planeFloats * kPlanes;
        planarFloats = PooledFloats(size_t(rows + 2 * reachRows) * size_t(rowFloats));
        planarRow.resize(size_t(bottom - top));
        const int made0 = std::max(0, top), made1 = std::min(height, bottom);
        for (int yy = made0; yy < made1; ++yy) {
            float* row = planarFloats.get() + qsizetype(yy - top) * rowFloats + pad; // column 0
            const float* rec = level.records.get() + qsizetype(yy) * width * kRecordFloats;
            for (int x = c0; x < c1; ++x) {
                const float* c = rec + qsizetype(x) * kRecordFloats;
                for (int k = 0; k < kPlanes; ++k)
                    row[qsizetype(k) * planeFloats + x] = c[k];
                opaque = opaque && std::abs(c[3] - 1.f) <= 1e-5f;
            }
            for (int k = 0; k < kPlanes && c1 > c0; ++k) {
                float* plane = row + qsizetype(k) * planeFloats;
                if (c0 == 0)
                    std::fill(plane - pad, plane, plane[0]);
                if (c1 == width)
                    std::fill(plane + width, plane + width + pad, plane[width - 1]);
            }
            planarRow[size_t(yy - top)] = row;
        }
        for (int yy = top; yy < bottom; ++yy)
            planarRow[size_t(yy - top)] = planarRow[size_t(std::clamp(yy, made0, made1 - 1) - top)];
        planar = PlanarRows{planarRow.data(), top, int(planeFloats)};
    }
    for (int y = first; y < last; ++y) {
        // The radius lanes of the rows above, at and below y.
        const float* radius[3];
        for (int dy = -1; dy <= 1; ++dy)
            radius[dy + 1] = level.records.get() + qsizetype(std::clamp(y + dy, 0, height - 1)) * width * kRecordFloats + 4;
        // Outside leftmost .. rightmost nothing is gathered.
        const int from = std::max(0, leftmost - 1), to = std::min(width, rightmost + 2);
        std::fill(wanted.begin(), wanted.end(), 0);
        for (int x = from; x < to; ++x) {
            const float above = radius[0][x * kRecordFloats], at = radius[1][x * kRecordFloats];
            const float below = radius[2][x * kRecordFloats];
            columnLow[size_t(x)] = std::min(std::min(above, at), below);
            columnHigh[size_t(x)] = std::max(std::max(above, at), below);
        }
        // Which pixels are gathered, and at what radius.
        for (int x = std::max(0, leftmost); x <= rightmost; ++x) {
            const size_t left = size_t(std::max(x - 1, 0)), right = size_t(std::min(x + 1, width - 1));
            const float lo = std::min({1e30f, columnLow[left], columnLow[size_t(x)], columnLow[right]});
            const float hi = std::max({0.f, columnHigh[left], columnHigh[size_t(x)], columnHigh[right]});
            const float* own = level.records.get() + (qsizetype(y) * width + x) * kRecordFloats;
            const float r = std::min(own[4], 4.f * R);
            wanted[size_t(x)] = !(r < 0.5f || hi < lowest || lo >= highest);
            gatherRadius[size_t(x)] = r;
        }
        // Blocks of eight at once: with the repeated edges, every tap
        // (radius at most 4R) lies inside the planar rows.
        if (!p_.pixelGathers) {
            for (int x0 = std::max(0, leftmost) / kBlock * kBlock; x0 < width && x0 <= rightmost;
                 x0 += kBlock) {
                bool any = false;
                for (int lane = 0; lane < kBlock; ++lane)
                    any = any || wanted[size_t(x0 + lane)];
                if (!any)
                    continue;
                float block[kBlock][4];
                if (!gatherBlockAt(planar, opaque, channels_, x0, y, gatherRadius.data() + x0,
                                   wanted.data() + x0, p_, *columns_, block))
                    continue;
                for (int lane = 0; lane < kBlock && x0 + lane < width; ++lane)
                    if (wanted[size_t(x0 + lane)]) {
                        std::copy(block[lane], block[lane] + 4,
                                  level.result.get() + (qsizetype(y) * width + x0 + lane) * 4);
                        wanted[size_t(x0 + lane)] = 2; // done
                    }
            }
        }
        for (int x = 0; x < width; ++x) {
            float* out = level.result.get() + (qsizetype(y) * width + x) * 4;
            const float* own = level.records.get() + (qsizetype(y) * width + x) * kRecordFloats;
            if (wanted[size_t(x)] == 2)
                continue;
            const float r = gatherRadius[size_t(x)];
            if (!wanted[size_t(x)]) {
                std::copy(own, own + 4, out);
                continue;
            }
            const std::vector<LensTap>& taps = tapsFor(p_, r);
            const float cx = float(x), cy = float(y), reach = r + 1.f;
            if (cx - reach >= 0.f && cy - reach >= 0.f && cx + reach < float(width - 1)
                && cy + reach < float(height - 1))
                (vectorForms(p_) ? gatherRecordsInsideAvx2 : gatherRecordsInside)(
                    level.records.get(), width, cx, cy, r, taps.data(), int(taps.size()), p_.highlights, out);
            else
                gatherRecordsClamped(level.records.get(), width, height, cx, cy, r, taps.data(),
                                     int(taps.size()), p_.highlights, out);
        }
    }
}

} // namespace lensBlur
