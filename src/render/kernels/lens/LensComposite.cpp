// The lens blur's composite: each output row from the input, its blur
// radii, the full-size gathers (eight pixels at a time where their radii
// allow) and the reduced copies of the pass's Levels, in the forms the
// kernel offers: rows into a band or handed on one at a time, the fast
// path or the reference (every radius gathered at full size with the full
// tap budget), with colour fringes, distortion or the shown mask. A first
// pass over a row finds each pixel's way (copied, gathered, or which two
// copies and how much of each), so the blend itself is a few vector
// operations a pixel. Values: linear, premultiplied RGBA.
#include "render/kernels/lens/LensComposite.h"

#include "render/kernels/FloatImage.h"
#include "render/kernels/lens/LensBlockGathers.h"
#include "render/kernels/lens/LensCompositeRows.h"
#include "render/kernels/lens/LensLevels.h"
#include "render/kernels/lens/LensPixelGathers.h"

#include <array>
#include <cmath>

#include <immintrin.h>

namespace lensBlur {

template <bool Reference>
void composite(const CompositeSetup& setup, const Levels* levels, const FloatImage& in, float* out,
               qsizetype outStride, int y0, int y1, std::vector<float>& scratch, WorkspaceKernel::BandRows* rows)
{
    const LensParameters& lens = setup.lens;
    // Row y of the result: in `out`, or where `rows` wants it.
    auto outRow = [&](int y) { return rows ? rows->row(y) : out + qsizetype(y - y0) * outStride; };
    auto rowDone = [&](int y) {
        if (rows)
            rows->finished(y);
    };
    const int width = in.width(), height = in.height();
    const bool blurs = lens.maximumRadius >= 0.5f;
    const bool distorts = lens.distortionType != 0 && lens.distortion != 0.f;

    // Full-size radii of the band's rows and the rows its small gathers read
    // (the reference gathers every radius at full size: all rows).
    const int border = Reference ? height : setup.border;
    const int first = std::max(0, y0 - border), last = std::min(height, y1 + border);
    // Colour fringes from one gather per pixel: the blurred rows of the
    // fringes' reach, kept in a ring after the radius rows.
    const int fringeRows = Reference || !blurs ? 0 : setup.fringeRows;
    const size_t radiusFloats = size_t(width) * size_t(last - first);
    const int ringRows = 2 * fringeRows + 1;
    const size_t ringFloats = fringeRows > 0 ? size_t(ringRows) * size_t(width) * 4 : 0;
    // Each reduced copy's result at one full-size row, blended between its
    // two nearest rows once per row, so that a pixel's composite is only
    // the blend along the row.
    size_t levelRowFloats = 0;
    std::array<size_t, 12> levelRowOffset{};
    std::array<int, 12> levelRowOf;
    levelRowOf.fill(-1);
    for (int l = 1; levels && l <= lens.levels; ++l) {
        levelRowOffset[size_t(l)] = levelRowFloats;
        levelRowFloats += size_t(levels->level(l).width + 1) * 4; // and a copy of the last pixel
    }
    // Each pixel's way through the row composite and its blend factor.
    const size_t wayFloats = Reference || lens.plainLoops ? 0 : 2 * size_t(width);
    // Full-size gathers eight pixels at a time: the rows their taps reach
    // as planes (a ring of rows around the row being made), and each row's
    // gathered pixels.
    const bool fullSizeBlocks = !Reference && !lens.pixelGathers && levels;
    const int channels = fullSizeBlocks ? tapChannels(lens) : int(ownWeights);
    const int planarReach = int(std::ceil(2.f * lens.baseRadius)) + 2;
    const int planarRows = fullSizeBlocks ? 2 * planarReach + 2 : 0;
    const size_t planarFloats = size_t(planarRows) * size_t(width) * kPlanes;
    const size_t gatheredFloats = fullSizeBlocks ? 5 * size_t(width) : 0;
    scratch.resize(radiusFloats + ringFloats + levelRowFloats + wayFloats + planarFloats + gatheredFloats);
    const float invW = 1.f / float(width), invH = 1.f / float(height);
    for (int y = first; y < last; ++y) {
        float* r = scratch.data() + qsizetype(y - first) * width;
        if (levels) {
            levels->radiusRow(y, r);
            continue;
        }
        const float v = (float(y) + 0.5f) * invH;
        for (int x = 0; x < width; ++x)
            r[x] = lens.strengthAt((float(x) + 0.5f) * invW, v) * lens.maximumRadius;
    }
    const RadiusRows radii{scratch.data(), width, first, last};
    // The columns the full-size block gathers may read: around the pixels
    // gathered at full size (radius 0.5 to 2R) in any of the rows, widened
    // by the taps' reach; the planar rows are made over these alone.
    int planarFrom = 0, planarTo = 0;
    if (!Reference && !lens.pixelGathers && levels) {
        int leftmost = width, rightmost = -1;
        for (int y = first; y < last; ++y)
            gatheredSpan(scratch.data() + qsizetype(y - first) * width, width, 0.5f, 2.f * lens.baseRadius, leftmost,
                         rightmost);
        const int margin = kBlock + int(std::ceil(2.f * lens.baseRadius)) + 3;
        planarFrom = std::max(0, leftmost - margin);
        planarTo = std::min(width, rightmost + margin + 1);
        planarTo = std::max(planarTo, planarFrom);
    }
    const Plane input{in.row(0), in.stride(), width, height};
    const float R = lens.baseRadius;
    const float cx = 0.5f * float(width) - 0.5f, cy = 0.5f * float(height) - 0.5f;
    const float halfDiagonal = std::sqrt(cx * cx + cy * cy) + 1e-6f;

    // The reduced copy a blur of level lambda reads, and how far towards
    // the next one it blends; with one level, that level alone (there is no
    // range to clamp lambda into).
    auto levelOf = [&lens](float lambda, int& l, float& f) {
        l = 1;
        f = 0.f;
        if (lens.levels > 1) {
            l = std::clamp(int(std::floor(lambda)), 1, lens.levels - 1);
            f = clampf(lambda - float(l), 0.f, 1.f);
        }
    };
    auto sampleLevels = [&](float x, float y, float lambda, float* c) {
        int l;
        float f;
        levelOf(lambda, l, f);
        float a[4], b[4] = {0, 0, 0, 0};
        const float s0 = 1.f / float(1 << l);
        levels->level(l).resultPlane().sample((x + 0.5f) * s0 - 0.5f, (y + 0.5f) * s0 - 0.5f, a);
        if (f > 0.f)
            levels->level(l + 1).resultPlane().sample((x + 0.5f) * s0 * 0.5f - 0.5f, (y + 0.5f) * s0 * 0.5f - 0.5f,
                                                      b);
        for (int k = 0; k < 4; ++k)
            c[k] = a[k] + (b[k] - a[k]) * f;
    };
    float* const levelRows = scratch.data() + radiusFloats + ringFloats;
    std::array<float, 12> inverseScale{};
    for (int l = 0; l < 12; ++l)
        inverseScale[size_t(l)] = 1.f / float(1 << l);
    auto levelRow = [&](int l, int y) -> const float* {
        float* row = levelRows + levelRowOffset[size_t(l)];
        if (levelRowOf[size_t(l)] == y)
            return row;
        levelRowOf[size_t(l)] = y;
        const auto& level = levels->level(l);
        const float ys = clampf((float(y) + 0.5f) / float(1 << l) - 0.5f, 0.f, float(level.height - 1));
        const int ya = int(ys), yb = std::min(ya + 1, level.height - 1);
        const float fy = ys - float(ya);
        const float* a = level.result.get() + qsizetype(ya) * level.width * 4;
        const float* b = level.result.get() + qsizetype(yb) * level.width * 4;
        const qsizetype floats = qsizetype(level.width) * 4;
        for (qsizetype i = vectorForms(lens) ? blendRowsAvx2(a, b, fy, floats, row) : 0; i < floats; ++i)
            row[i] = a[i] + (b[i] - a[i]) * fy;
        std::copy(row + 4 * (level.width - 1), row + 4 * level.width, row + 4 * level.width);
        return row;
    };
    // Level l's result at full-size pixel (x, y), bilinear.
    auto levelAt = [&](int l, int x, int y, float* c) {
        const float* row = levelRow(l, y);
        const int w = levels->level(l).width;
        const float xs = clampf((float(x) + 0.5f) * inverseScale[size_t(l)] - 0.5f, 0.f, float(w - 1));
        const int xa = int(xs), xb = std::min(xa + 1, w - 1);
        const float fx = xs - float(xa);
        for (int k = 0; k < 4; ++k)
            c[k] = row[4 * xa + k] + (row[4 * xb + k] - row[4 * xa + k]) * fx;
    };
    auto sampleLevelsAt = [&](int x, int y, float lambda, float* c) {
        int l;
        float f;
        levelOf(lambda, l, f);
        levelAt(l, x, y, c);
        if (f > 0.f) {
            float b[4];
            levelAt(l + 1, x, y, b);
            for (int k = 0; k < 4; ++k)
                c[k] += (b[k] - c[k]) * f;
        }
    };
    // Row y's full-size gathers made eight pixels at a time (where the
    // block's taps stay inside the radius rows), and which pixels they are.
    float* const planar = scratch.data() + radiusFloats + ringFloats + levelRowFloats + wayFloats;
    float* const gathered = planar + planarFloats;
    float* const gatheredFlag = gathered + 4 * size_t(fullSizeBlocks ? width : 0);
    int gatheredRow = -1;
    std::vector<int> planarRowOf(static_cast<size_t>(planarRows), -1);
    std::vector<char> planarOpaque(static_cast<size_t>(planarRows), 0);
    std::vector<const float*> planarRow(static_cast<size_t>(planarRows));
    auto gatherFullSizeBlocks = [&](int y, const float* rrow) {
        if (!fullSizeBlocks)
            return;
        gatheredRow = y;
        // Only pixels within planarFrom .. planarTo are gathered at full
        // size; the flags beyond are never read.
        std::fill(gatheredFlag + planarFrom, gatheredFlag + planarTo, 0.f);
        if (y - planarReach < first || y + planarReach >= last)
            return;
        // The planar rows y - planarReach .. y + planarReach, made when first read.
        bool rowsReady = false, opaque = true;
        auto readyRows = [&] {
            for (int yy = y - planarReach; yy <= y + planarReach; ++yy) {
                const size_t slot = size_t(yy % planarRows);
                float* row = planar + slot * size_t(width) * kPlanes;
                if (planarRowOf[slot] != yy) {
                    planarOpaque[slot] = toPlanar(in.row(yy) + 4 * planarFrom, 4,
                                                  scratch.data() + qsizetype(yy - first) * width + planarFrom,
                                                  planarTo - planarFrom, row + planarFrom, vectorForms(lens), width);
                    planarRowOf[slot] = yy;
                }
                opaque = opaque && planarOpaque[slot];
                planarRow[size_t(yy - (y - planarReach))] = row;
            }
            rowsReady = true;
        };
        const PlanarRows rows{planarRow.data(), y - planarReach, width};
        unsigned char wanted[kBlock];
        float radius[kBlock];
        for (int x0 = planarFrom / kBlock * kBlock; x0 + kBlock <= width && x0 < planarTo; x0 += kBlock) {
            bool any = false, inside = true;
            for (int lane = 0; lane < kBlock; ++lane) {
                const float r = rrow[x0 + lane];
                // The pixels the composite gathers at full size (its way 0).
                const float q = r / R;
                wanted[lane] = r >= 0.5f && q < 2.f; // log2 q < 1
                radius[lane] = r;
                if (wanted[lane]) {
                    any = true;
                    const float reach = r + 1.f;
                    inside = inside && float(x0) - reach >= 0.f && float(x0 + kBlock - 1) + reach < float(width - 1);
                }
            }
            if (!any || !inside)
                continue;
            if (!rowsReady)
                readyRows();
            float block[kBlock][4];
            if (!gatherBlockAt(rows, opaque, channels, x0, y, radius, wanted, lens, setup.columns, block))
                continue;
            for (int lane = 0; lane < kBlock; ++lane)
                if (wanted[lane]) {
                    std::copy(block[lane], block[lane] + 4, gathered + 4 * (x0 + lane));
                    gatheredFlag[x0 + lane] = 1.f;
                }
        }
    };
    // The full-size gather of pixel (x, y): from the row's blocks when made there.
    auto fullSizeGather = [&](int x, int y, float r, float* c) {
        if (gatheredRow == y && gatheredFlag[x] != 0.f)
            std::copy(gathered + 4 * x, gathered + 4 * x + 4, c);
        else
            fastGather(input, radii, float(x), float(y), r, lens, c);
    };
    // The blurred picture at pixel (x, y) for radius r (at least 0.5 pixels).
    auto blurredAt = [&](int x, int y, float r, float* c) {
        if constexpr (Reference) {
            gather(input, radii, float(x), float(y), r, lens, c);
            return;
        }
        const float lambda = std::log2(r / R);
        if (lambda < 1.f) {
            fullSizeGather(x, y, r, c);
            if (lambda > 0.5f) {
                float l1[4];
                sampleLevelsAt(x, y, 1.f, l1);
                const float t = smoothstep(0.5f, 1.f, lambda);
                for (int k = 0; k < 4; ++k)
                    c[k] += (l1[k] - c[k]) * t;
            }
        } else {
            sampleLevelsAt(x, y, lambda, c);
        }
    };
    // The same anywhere (distorted or shifted positions).
    auto blurred = [&](float x, float y, float r, float* c) {
        if constexpr (Reference) {
            gather(input, radii, x, y, r, lens, c);
            return;
        }
        const float lambda = std::log2(r / R);
        if (lambda < 1.f) {
            fastGather(input, radii, x, y, r, lens, c);
            if (lambda > 0.5f) {
                float l1[4];
                sampleLevels(x, y, 1.f, l1);
                const float t = smoothstep(0.5f, 1.f, lambda);
                for (int k = 0; k < 4; ++k)
                    c[k] += (l1[k] - c[k]) * t;
            }
        } else {
            sampleLevels(x, y, lambda, c);
        }
    };

    auto showMask = [&](float r, float* c) {
        const float t = 0.45f * r / std::max(lens.maximumRadius, 1e-6f);
        c[0] += (c[3] - c[0]) * t;
        c[1] *= 1.f - t;
        c[2] *= 1.f - t;
    };

    // Row y of the blurred picture (without fringes or distortion): what
    // blurredAt gives each pixel, its scalar work done for the whole row
    // first. A first pass sorts the pixels into copied (radius under half a
    // pixel), gathered at full size (under 2R) and composited from reduced
    // copies l and l + 1 (the level and blend factor from log2 of the
    // radius); the level rows the row reads are made once; the composite
    // is then a blend of two bilinear samples, four channels at a time.
    float* const way = scratch.data() + radiusFloats + ringFloats + levelRowFloats;
    float* const blend = way + width;
    // Each pixel's places on the copies the composite reads, and its shares.
    std::vector<int> placeFirst, placeSecond;
    std::vector<float> shareFirst, shareSecond;
    if (wayFloats > 0 && vectorForms(lens)) {
        placeFirst.resize(size_t(width));
        placeSecond.resize(size_t(width));
        shareFirst.resize(size_t(width));
        shareSecond.resize(size_t(width));
    }
    auto blurredRow = [&](int y, const float* rrow, const float* src, float* dst) {
        gatherFullSizeBlocks(y, rrow);
        if (Reference || lens.plainLoops) {
            for (int x = 0; x < width; ++x) {
                if (rrow[x] < 0.5f)
                    std::copy(src + 4 * x, src + 4 * x + 4, dst + 4 * x);
                else
                    blurredAt(x, y, rrow[x], dst + 4 * x);
            }
            return;
        }
        // way: -1 copied, 0 gathered (and perhaps blended into level 1),
        // l >= 1 from levels l and l + 1. The levels read: lowest .. highest.
        int lowest = lens.levels + 1, highest = 0;
        const float topLevel = float(std::max(1, lens.levels - 1));
        const int classified = vectorForms(lens)
            ? classifyRowAvx2(rrow, width, R, topLevel, lens.levels == 1, way, blend, lowest, highest, lens.levels)
            : 0;
        for (int x = classified; x < width; ++x) {
            const float r = rrow[x];
            float w = -1.f, f = 0.f;
            if (r >= 0.5f) {
                const float q = r / R;
                if (q < 2.f) { // log2 q < 1 (the float below 2 has log2 below 1 too)
                    w = 0.f;
                } else {
                    const float lambda = log2Positive(q);
                    w = std::min(std::max(std::floor(lambda), 1.f), topLevel);
                    f = lens.levels == 1 ? 0.f : clampf(lambda - w, 0.f, 1.f);
                }
                const int l = std::max(1, int(w));
                lowest = std::min(lowest, l);
                highest = std::max(highest, std::min(l + 1, lens.levels));
            }
            way[x] = w;
            blend[x] = f;
        }
        std::array<const float*, 12> rows{};
        std::array<float, 12> lastColumn{};
        for (int l = lowest; l <= highest; ++l) {
            rows[size_t(l)] = levelRow(l, y);
            lastColumn[size_t(l)] = float(levels->level(l).width - 1);
        }
        // Level l's result at column x (levelAt), as a vector of its channels.
        auto levelPixel = [&](int l, int x) {
            const float* row = rows[size_t(l)];
            const float xs = clampf((float(x) + 0.5f) * inverseScale[size_t(l)] - 0.5f, 0.f, lastColumn[size_t(l)]);
            const int xa = int(xs), xb = std::min(xa + 1, int(lastColumn[size_t(l)]));
            const __m128 fx = _mm_set1_ps(xs - float(xa));
            const __m128 a = _mm_loadu_ps(row + 4 * xa), b = _mm_loadu_ps(row + 4 * xb);
            return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), fx));
        };
        int placed = 0;
        if (classified > 0) {
            std::array<int, 12> rowStart{};
            for (int l = lowest; l <= highest; ++l)
                rowStart[size_t(l)] = int(rows[size_t(l)] - levelRows);
            placed = placeRowAvx2(rrow, way, classified, R, lens.levels, rowStart.data(), lastColumn.data(), blend,
                                  placeFirst.data(), shareFirst.data(), placeSecond.data(), shareSecond.data());
        }
        // Copy l (and l + 1) at column x from the places found above.
        auto placedPixel = [&](const int* at, const float* share, int x) {
            const float* p = levelRows + at[x];
            const __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4);
            return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), _mm_set1_ps(share[x])));
        };
        for (int x = 0; x < placed; ++x) {
            float* c = dst + 4 * x;
            const float w = way[x];
            // Eight pixels all from the reduced copies: two at a time.
            if (x % 8 == 0 && x + 8 <= placed && compositeLevelsAvx2(levelRows, way + x, placeFirst.data() + x,
                                                                   shareFirst.data() + x, placeSecond.data() + x,
                                                                   shareSecond.data() + x, blend + x, c)) {
                x += 7;
                continue;
            }
            if (w > 0.f) {
                const float f = blend[x];
                __m128 v = placedPixel(placeFirst.data(), shareFirst.data(), x);
                if (f > 0.f)
                    v = _mm_add_ps(v, _mm_mul_ps(_mm_sub_ps(placedPixel(placeSecond.data(), shareSecond.data(), x), v),
                                                 _mm_set1_ps(f)));
                _mm_storeu_ps(c, v);
            } else if (w == 0.f) {
                fullSizeGather(x, y, rrow[x], c);
                const float t = blend[x];
                if (t > 0.f) {
                    const __m128 l1 = placedPixel(placeFirst.data(), shareFirst.data(), x), v = _mm_loadu_ps(c);
                    _mm_storeu_ps(c, _mm_add_ps(v, _mm_mul_ps(_mm_sub_ps(l1, v), _mm_set1_ps(t))));
                }
            } else {
                std::copy(src + 4 * x, src + 4 * x + 4, c);
            }
        }
        for (int x = placed; x < width; ++x) {
            float* c = dst + 4 * x;
            const float w = way[x];
            if (w > 0.f) {
                const int l = int(w);
                const float f = blend[x];
                __m128 v = levelPixel(l, x);
                if (f > 0.f)
                    v = _mm_add_ps(v, _mm_mul_ps(_mm_sub_ps(levelPixel(l + 1, x), v), _mm_set1_ps(f)));
                _mm_storeu_ps(c, v);
            } else if (w == 0.f) {
                const float r = rrow[x];
                fullSizeGather(x, y, r, c);
                // Only radii over R sqrt 2 blend towards level 1 (lambda > 0.5).
                const float q = r / R;
                const float lambda = q > 1.4142f ? log2Positive(q) : 0.f;
                if (lambda > 0.5f) {
                    const __m128 l1 = levelPixel(1, x), v = _mm_loadu_ps(c);
                    const float t = smoothstep(0.5f, 1.f, lambda);
                    _mm_storeu_ps(c, _mm_add_ps(v, _mm_mul_ps(_mm_sub_ps(l1, v), _mm_set1_ps(t))));
                }
            } else {
                std::copy(src + 4 * x, src + 4 * x + 4, c);
            }
        }
    };

    if (fringeRows > 0) {
        // The fringes move red out and blue in along the radius by at most
        // fringeRows - 1 pixels: the blurred picture of rows y - fringeRows
        // to y + fringeRows is enough to finish row y, so each pixel is
        // gathered once and its red and blue are sampled from the blurred
        // neighbourhood, not gathered twice more.
        float* ring = scratch.data() + radiusFloats;
        const qsizetype rowFloats = qsizetype(width) * 4;
        auto ringRow = [&](int y) { return ring + qsizetype(y % ringRows) * rowFloats; };
        int next = std::max(0, y0 - fringeRows); // the next blurred row to make
        std::vector<const float*> neighbourhood(static_cast<size_t>(ringRows));
        std::vector<int> ringOffset(static_cast<size_t>(ringRows)), planeOffset(static_cast<size_t>(ringRows));
        // The ring's red and blue as planes (each row red then blue), for
        // the fringes' vector form.
        std::vector<float> ringPlanes(vectorForms(lens) ? size_t(ringRows) * 2 * size_t(width) : 0);
        auto ringPlaneRow = [&](int y) { return ringPlanes.data() + qsizetype(y % ringRows) * 2 * width; };
        for (int y = y0; y < y1; ++y) {
            for (const int upTo = std::min(height - 1, y + fringeRows); next <= upTo; ++next) {
                blurredRow(next, scratch.data() + qsizetype(next - first) * width, in.row(next), ringRow(next));
                if (!ringPlanes.empty()) {
                    const float* row = ringRow(next);
                    float* red = ringPlaneRow(next);
                    float* blue = red + width;
                    for (int x = 0; x < width; ++x) {
                        red[x] = row[4 * x];
                        blue[x] = row[4 * x + 2];
                    }
                }
            }
            const int top = std::max(0, y - fringeRows), bottom = std::min(height - 1, y + fringeRows);
            // The ring's rows top .. bottom, looked up once per row.
            for (int yy = top; yy <= bottom; ++yy)
                neighbourhood[size_t(yy - top)] = ringRow(yy);
            // One channel of the blurred neighbourhood, bilinear, clamped to it.
            auto sampleChannel = [&](float x, float yy, int k) {
                x = clampf(x, 0.f, float(width - 1));
                yy = clampf(yy, float(top), float(bottom));
                const int xa = int(x), ya = int(yy);
                const int xb = std::min(xa + 1, width - 1), yb = std::min(ya + 1, bottom);
                const float fx = x - float(xa), fy = yy - float(ya);
                const float* ra = neighbourhood[size_t(ya - top)];
                const float* rb = neighbourhood[size_t(yb - top)];
                const float upper = ra[4 * xa + k] + (ra[4 * xb + k] - ra[4 * xa + k]) * fx;
                const float lower = rb[4 * xa + k] + (rb[4 * xb + k] - rb[4 * xa + k]) * fx;
                return upper + (lower - upper) * fy;
            };
            float* o = outRow(y);
            const float* b = ringRow(y);
            const float* rrow = scratch.data() + qsizetype(y - first) * width;
            const float dy = float(y) - cy;
            int done = 0;
            if (vectorForms(lens)) {
                for (int yy = top; yy <= bottom; ++yy) {
                    ringOffset[size_t(yy - top)] = int(ringRow(yy) - ring);
                    planeOffset[size_t(yy - top)] = int(ringPlaneRow(yy) - ringPlanes.data());
                }
                done = fringeRowAvx2(ring, ringOffset.data(), top, bottom, width, y, cx, cy, lens.rgbSplit * 0.5f,
                                     halfDiagonal, rrow, b, o, ringPlanes.data(), planeOffset.data());
            }
            for (int x = done; x < width; ++x) {
                float c[4] = {b[4 * x], b[4 * x + 1], b[4 * x + 2], b[4 * x + 3]};
                const float r = rrow[x];
                if (r >= 0.5f) {
                    const float k = lens.rgbSplit * 0.5f * r / halfDiagonal;
                    const float dx = float(x) - cx;
                    c[0] = sampleChannel(float(x) + dx * k, float(y) + dy * k, 0);
                    c[2] = sampleChannel(float(x) - dx * k, float(y) - dy * k, 2);
                }
                std::copy(c, c + 4, o + 4 * x);
            }
            if (lens.maskVisible)
                for (int x = 0; x < width; ++x)
                    if (rrow[x] >= 0.5f)
                        showMask(rrow[x], o + 4 * x);
            rowDone(y);
        }
        return;
    }

    if (blurs && !distorts && lens.rgbSplit == 0.f) {
        for (int y = y0; y < y1; ++y) {
            float* o = outRow(y);
            const float* rrow = scratch.data() + qsizetype(y - first) * width;
            blurredRow(y, rrow, in.row(y), o);
            if (lens.maskVisible)
                for (int x = 0; x < width; ++x)
                    showMask(rrow[x], o + 4 * x);
            rowDone(y);
        }
        return;
    }

    for (int y = y0; y < y1; ++y) {
        float* o = outRow(y);
        const float* src = in.row(y);
        const float* rrow = scratch.data() + qsizetype(y - first) * width;
        for (int x = 0; x < width; ++x) {
            float qx = float(x), qy = float(y);
            float r = rrow[x];
            if (distorts) {
                const float dx = qx - cx, dy = qy - cy;
                const float rho2 = (dx * dx + dy * dy) / (halfDiagonal * halfDiagonal);
                const float s = r / std::max(lens.maximumRadius, 1e-6f);
                if (lens.distortionType == 3) {
                    const float angle = 0.8f * lens.distortion * s * std::sqrt(rho2);
                    const float ca = std::cos(angle), sa = std::sin(angle);
                    qx = cx + ca * dx - sa * dy;
                    qy = cy + sa * dx + ca * dy;
                } else {
                    const float k = 0.25f * lens.distortion * (lens.distortionType == 2 ? s : 1.f);
                    qx = cx + dx * (1.f + k * rho2);
                    qy = cy + dy * (1.f + k * rho2);
                }
                r = lens.strengthAt((qx + 0.5f) * invW, (qy + 0.5f) * invH) * lens.maximumRadius;
            }
            float c[4];
            if (r < 0.5f || !blurs) {
                if (distorts)
                    input.sample(qx, qy, c);
                else
                    std::copy(src + 4 * x, src + 4 * x + 4, c);
            } else if (lens.rgbSplit != 0.f) {
                // Colour fringes that grow with the blur, along the radius.
                const float dx = qx - cx, dy = qy - cy;
                const float k = lens.rgbSplit * 0.5f * r / halfDiagonal;
                float red[4], blue[4];
                blurred(qx, qy, r, c);
                blurred(qx + dx * k, qy + dy * k, r, red);
                blurred(qx - dx * k, qy - dy * k, r, blue);
                c[0] = red[0];
                c[2] = blue[2];
            } else if (!distorts) {
                blurredAt(x, y, r, c);
            } else {
                blurred(qx, qy, r, c);
            }
            if (lens.maskVisible)
                showMask(r, c);
            std::copy(c, c + 4, o + 4 * x);
        }
        rowDone(y);
    }
}

template void composite<false>(const CompositeSetup&, const Levels*, const FloatImage&, float*, qsizetype, int, int,
                               std::vector<float>&, WorkspaceKernel::BandRows*);
template void composite<true>(const CompositeSetup&, const Levels*, const FloatImage&, float*, qsizetype, int, int,
                              std::vector<float>&, WorkspaceKernel::BandRows*);

} // namespace lensBlur
