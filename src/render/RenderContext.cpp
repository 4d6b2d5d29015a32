#include "render/RenderContext.h"

#include "render/ParallelBands.h"
#include "render/RenderPlan.h"
#include "render/kernels/ColourSpace.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/WorkspaceKernel.h"

#include <QMutex>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct WorkerScratch {
    std::vector<float> rows[3];
    std::vector<float> band;
    std::vector<float> neighbourhood;
};

// A pass: an optional neighbourhood stage reading a whole float picture,
// then per-pixel stages on each row it produces.
struct Pass {
    const PreparedKernel* head = nullptr;
    std::vector<const PreparedKernel*> rows;
};

bool isNeighbourhood(const PlannedStage& s) { return s.kernel->kind == KernelKind::neighbourhood; }

std::vector<Pass> passesOf(const RenderPlan& plan)
{
    std::vector<Pass> passes(1);
    for (const PlannedStage& s : plan.stages) {
        if (s.prepared->isIdentity())
            continue;
        if (isNeighbourhood(s)) {
            passes.push_back({});
            passes.back().head = s.prepared.get();
        } else {
            passes.back().rows.push_back(s.prepared.get());
        }
    }
    return passes;
}

} // namespace

class RenderBuffers {
public:
    FloatImage images[2];
    std::vector<WorkerScratch> workers;
    // Result rows of an in-place pass held back until the bands next to
    // them have read their input.
    std::vector<float> edges;
    // The last result, written again by the next render of the same size
    // once its caller has dropped it.
    QImage output;

    // The 8-bit result buffer for a render (null when it cannot be made).
    // Only this object holds it when this returns, so writing its bits from
    // several threads copies nothing.
    uchar* takeOutput(int width, int height)
    {
        if (!(output.width() == width && output.height() == height && output.isDetached())) {
            output = QImage();
            output = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        }
        return output.isNull() ? nullptr : output.bits();
    }

    std::size_t bytes() const
    {
        std::size_t n = images[0].capacityBytes() + images[1].capacityBytes() + edges.capacity() * sizeof(float);
        for (const WorkerScratch& w : workers) {
            for (const auto& r : w.rows)
                n += r.capacity() * sizeof(float);
            n += (w.band.capacity() + w.neighbourhood.capacity()) * sizeof(float);
        }
        return n;
    }
};

QImage executorSource(const QImage& source)
{
    if (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32_Premultiplied)
        return source;
    return source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {

QImage execute(const RenderPlan& plan, RenderBuffers& buffers, int maximumThreads, int fixedBandRows)
{
    const QImage source = executorSource(plan.source);
    if (source.isNull())
        return {};
    const int width = source.width(), height = source.height();
    const bool opaque = source.format() == QImage::Format_RGB32;
    const qsizetype rowFloats = qsizetype(width) * 4;

    const std::vector<Pass> passes = passesOf(plan);
    const int workers = bandWorkerCount(maximumThreads);
    if (int(buffers.workers.size()) < workers)
        buffers.workers.resize(size_t(workers));

    uchar* outputBits = nullptr;
    const qsizetype outputStride = qsizetype(width) * 4;
    const FloatImage* input = nullptr; // null: the 8-bit source
    for (size_t pi = 0; pi < passes.size(); ++pi) {
        const Pass& pass = passes[pi];
        const bool last = pi + 1 == passes.size();
        const int border = pass.head ? pass.head->border() : 0;
        // A head that builds state of its own during the pass runs its
        // bands through a pass object that holds it (made below).
        const WorkspaceKernel* workspace = pass.head ? pass.head->workspaceKernel() : nullptr;
        // A neighbourhood pass whose kernel reads only `border` rows around
        // each band writes its result over its input: band interiors at
        // once, the `border` rows at each band edge once every band is done.
        const bool inPlace = !last && input && workspace && workspace->readsOnlyBorderRows();
        FloatImage* target = nullptr; // null: the 8-bit output
        if (inPlace) {
            target = const_cast<FloatImage*>(input);
        } else if (!last) {
            target = &buffers.images[input == &buffers.images[0] ? 1 : 0];
            target->resize(width, height);
        } else {
            // Taken only now (or by an in-place pass for its held-back rows),
            // so it never adds to a pass's extra buffers.
            outputBits = buffers.takeOutput(width, height);
            if (!outputBits)
                return {};
        }
        // Bands of about 64K pixels; taller for neighbourhood passes whose
        // bands set up rows of their own, so those stay a small share.
        int bandRows = std::max(1, 65536 / std::max(1, width));
        if (pass.head && !pass.head->makesRowsIndependently())
            bandRows = std::max(bandRows, 8 * border);
        if (inPlace)
            bandRows = std::max(bandRows, height / (4 * workers));
        if (fixedBandRows > 0)
            bandRows = fixedBandRows;
        bandRows = std::min(bandRows, height);
        int bands = (height + bandRows - 1) / bandRows;
        // A neighbourhood pass's bands are tall and few: a last round with
        // fewer bands than workers would leave threads idle for a whole
        // band (7 bands on 8 threads took as long as 14), so their number
        // is rounded up to whole rounds.
        if (pass.head && !inPlace && fixedBandRows <= 0 && bands % workers != 0) {
            const int rounded = (bands + workers - 1) / workers * workers;
            bandRows = (height + rounded - 1) / rounded;
            bands = (height + bandRows - 1) / bandRows;
        }
        const int edgeRows = inPlace ? std::min(bandRows, 2 * border) : 0;
        // The held-back rows live in the 8-bit result buffer while it is
        // idle (only the last pass writes it), so they cost no memory of
        // their own: it holds a quarter of the float rows, which bands of at
        // least eight borders' height fit. Otherwise they get a buffer.
        float* edges = nullptr;
        if (inPlace && edgeRows > 0) {
            const size_t edgeFloats = size_t(edgeRows) * size_t(rowFloats);
            const size_t outputFloats = size_t(width) * size_t(height); // 4 bytes a pixel
            const int fitting = int(outputFloats / edgeFloats);
            if (fixedBandRows <= 0 && fitting > 0 && bands > fitting) {
                const int taller = (height + fitting - 1) / fitting;
                if (taller <= 2 * bandRows) {
                    bandRows = taller;
                    bands = (height + bandRows - 1) / bandRows;
                }
            }
            if (bands <= fitting) {
                outputBits = buffers.takeOutput(width, height);
                if (!outputBits)
                    return {};
                edges = reinterpret_cast<float*>(outputBits);
            } else {
                if (buffers.edges.size() < size_t(bands) * edgeFloats)
                    buffers.edges.resize(size_t(bands) * edgeFloats);
                edges = buffers.edges.data();
            }
        }
        // A head writing over its input leaves the other float picture idle
        // for the pass: the state the head builds (the lens blur's reduced
        // copies) is lent memory there, which a later pass writes over, so
        // the head keeps none of its own beside the executor's pictures.
        float* lent = nullptr;
        size_t lentFloats = 0;
        if (inPlace) {
            const size_t wanted = workspace->workspaceFloats(width, height);
            FloatImage& idle = buffers.images[input == &buffers.images[0] ? 1 : 0];
            if (wanted > 0) {
                idle.resize(width, height);
                if (wanted <= idle.capacityBytes() / sizeof(float)) {
                    lent = idle.row(0);
                    lentFloats = wanted;
                }
            }
        }
        // The head's state for this pass, let go of when the pass ends.
        std::unique_ptr<WorkspaceKernel::Pass> headPass
            = workspace && input ? workspace->lendWorkspace(*input, lent, lentFloats) : nullptr;
        auto headBand = [&](float* out, qsizetype outStride, int y0, int y1, std::vector<float>& scratch) {
            if (headPass)
                headPass->processBand(out, outStride, y0, y1, scratch);
            else
                pass.head->processBand(*input, out, outStride, y0, y1, scratch);
        };
        // Where row y of band `band` is written: the target, or its held-back slot.
        auto targetRow = [&](int band, int y0, int y1, int y) -> float* {
            if (inPlace && (y - y0 < border || y1 - y <= border)) {
                const int slot = y - y0 < border ? y - y0 : edgeRows - (y1 - y);
                return edges + (size_t(band) * size_t(edgeRows) + size_t(slot)) * size_t(rowFloats);
            }
            return target->row(y);
        };

        // A head writing over its input that hands its rows on in order
        // needs only its last `behind` finished rows held, not its band.
        const int behind = inPlace ? workspace->rowsReadBehind() : -1;

        parallelBands(bands, maximumThreads, [&](int band, int worker) {
            WorkerScratch& s = buffers.workers[size_t(worker)];
            for (auto& r : s.rows)
                if (qsizetype(r.size()) < rowFloats)
                    r.resize(size_t(rowFloats));
            const int y0 = band * bandRows, y1 = std::min(height, y0 + bandRows);
            const size_t n = pass.rows.size();
            // The rest of the pass on a row the head has made at `in`, into `out`.
            auto finishRow = [&](const float* in, float* out, int y) {
                for (size_t k = 0; k < n; ++k) {
                    float* next = k + 1 == n ? out : s.rows[1 + (k & 1)].data();
                    pass.rows[k]->processRow(in, next, width, y);
                    in = next;
                }
                if (n == 0)
                    std::copy(in, in + rowFloats, out);
            };
            if (behind >= 0) {
                // Finished rows of the band's interior wait in a ring until
                // no later row of the band reads their input row; its
                // held-back rows go straight to their slots.
                const int ringRows = behind + 1;
                if (s.band.size() < size_t(rowFloats) * size_t(ringRows))
                    s.band.resize(size_t(rowFloats) * size_t(ringRows));
                auto interior = [&](int y) { return y - y0 >= border && y1 - y > border; };
                auto ringRow = [&](int y) { return s.band.data() + qsizetype(y % ringRows) * rowFloats; };
                int written = y0; // rows above this one are in place
                auto writeUpTo = [&](int last) {
                    for (; written <= last; ++written)
                        if (interior(written)) {
                            const float* row = ringRow(written);
                            std::copy(row, row + rowFloats, target->row(written));
                        }
                };
                struct Rows final : WorkspaceKernel::BandRows {
                    std::function<float*(int)> rowOf;
                    std::function<void(int)> done;
                    float* row(int y) override { return rowOf(y); }
                    void finished(int y) override { done(y); }
                } rows;
                rows.rowOf = [&](int) { return s.rows[0].data(); };
                rows.done = [&](int y) {
                    finishRow(s.rows[0].data(), interior(y) ? ringRow(y) : targetRow(band, y0, y1, y), y);
                    writeUpTo(y - behind);
                };
                headPass->processBandRows(rows, y0, y1, s.neighbourhood);
                writeUpTo(y1 - 1);
                return;
            }
            // A neighbourhood stage alone in its pass, writing to a float
            // picture that is not its input, writes its rows in place there.
            if (pass.head && n == 0 && target && !inPlace) {
                headBand(target->row(y0), target->stride(), y0, y1, s.neighbourhood);
                return;
            }
            // A head that makes its rows independently is asked for about
            // 64 KB of rows at a time, which the rest of the pass then takes
            // from the cache; any other (and any writing over its input)
            // makes its whole band first.
            const int chunkRows = pass.head && !inPlace && pass.head->makesRowsIndependently()
                                      ? int(std::clamp<qsizetype>(16384 / rowFloats, 1, y1 - y0))
                                      : y1 - y0;
            if (pass.head && s.band.size() < size_t(rowFloats) * size_t(chunkRows))
                s.band.resize(size_t(rowFloats) * size_t(chunkRows));
            // A first stage that reads the 8-bit photo itself saves the decode.
            const bool fromSource = !pass.head && !input && n > 0 && pass.rows[0]->readsSourceRows();
            int chunk0 = y0;
            for (int y = y0; y < y1; ++y) {
                if (pass.head && (y - y0) % chunkRows == 0) {
                    chunk0 = y;
                    headBand(s.band.data(), rowFloats, y, std::min(y1, y + chunkRows), s.neighbourhood);
                }
                const float* in;
                float* targetY = target ? targetRow(band, y0, y1, y) : nullptr;
                size_t k = 0;
                if (pass.head) {
                    in = s.band.data() + qsizetype(y - chunk0) * rowFloats;
                } else if (input) {
                    in = input->row(y);
                } else if (fromSource) {
                    float* out = (n == 1 && target) ? targetY : s.rows[1].data();
                    pass.rows[0]->processSourceRow(source.constScanLine(y), out, width, y, opaque);
                    in = out;
                    k = 1;
                } else {
                    float* decoded = (pass.rows.empty() && target) ? targetY : s.rows[0].data();
                    colour::decodeRow(source.constScanLine(y), decoded, width, opaque);
                    if (pass.rows.empty() && target)
                        continue;
                    in = decoded;
                }
                for (; k < n; ++k) {
                    float* out = (k + 1 == n && target) ? targetY : s.rows[1 + (k & 1)].data();
                    pass.rows[k]->processRow(in, out, width, y);
                    in = out;
                }
                if (!target)
                    colour::encodeRow(in, outputBits + qsizetype(y) * outputStride, width);
                else if (n == 0)
                    std::copy(in, in + rowFloats, targetY);
            }
        });
        if (inPlace) {
            parallelBands(bands, maximumThreads, [&](int band, int) {
                const int y0 = band * bandRows, y1 = std::min(height, y0 + bandRows);
                for (int y = y0; y < y1; ++y) {
                    const float* held = targetRow(band, y0, y1, y);
                    if (held != target->row(y))
                        std::copy(held, held + rowFloats, target->row(y));
                }
            });
        }
        headPass.reset();
        input = target;
    }
    return buffers.output;
}

} // namespace

RenderContext::RenderContext() : buffers_(std::make_unique<RenderBuffers>()), mutex_(std::make_unique<QMutex>()) {}

RenderContext::~RenderContext() = default;

QImage RenderContext::render(const RenderPlan& plan)
{
    if (mutex_->tryLock()) {
        QImage result = execute(plan, *buffers_, maximumThreads_, bandRows_);
        mutex_->unlock();
        return result;
    }
    RenderBuffers own;
    return execute(plan, own, maximumThreads_, bandRows_);
}

std::size_t RenderContext::retainedBytes() const
{
    QMutexLocker lock(mutex_.get());
    return buffers_->bytes();
}

QImage renderReference(const RenderPlan& plan)
{
    const QImage source = executorSource(plan.source);
    if (source.isNull())
        return {};
    const int width = source.width(), height = source.height();
    FloatImage current(width, height);
    for (int y = 0; y < height; ++y)
        colour::decodeRow(source.constScanLine(y), current.row(y), width,
                          source.format() == QImage::Format_RGB32);
    std::vector<float> scratch;
    for (const PlannedStage& stage : plan.stages) {
        FloatImage next(width, height);
        if (isNeighbourhood(stage)) {
            stage.prepared->processReferenceBand(current, next.row(0), next.stride(), 0, height, scratch);
        } else {
            for (int y = 0; y < height; ++y)
                stage.prepared->processRow(current.row(y), next.row(y), width, y);
        }
        current = std::move(next);
    }
    QImage output(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        colour::encodeRow(current.row(y), output.scanLine(y), width);
    return output;
}
