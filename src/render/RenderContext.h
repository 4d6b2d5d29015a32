// The executor that draws a prepared render into an 8-bit bitmap (the
// render core's context). Consecutive per-pixel stages are fused into one
// pass through per-thread scratch rows; a neighbourhood stage starts a new
// pass that reads a whole float picture. The 8-bit photo is decoded inside
// the first pass and the result encoded inside the last one, so a chain of
// per-pixel stages touches each pixel once. Passes run over bands of rows
// in parallel. Float buffers and scratch rows are kept for the next render;
// a render that finds them in use (a second thread) uses its own.
#pragma once

#include <QImage>

#include <cstddef>
#include <memory>
#include <optional>

struct RenderPlan;
class RenderBuffers;

class RenderContext {
public:
    RenderContext();
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // The picture of the plan as ARGB32 premultiplied; a null image when the
    // plan has no source.
    QImage render(const RenderPlan& plan);

    // Upper bound on worker threads (0: the global pool's maximum).
    void setMaximumThreads(int threads) { maximumThreads_ = threads; }
    int maximumThreads() const { return maximumThreads_; }
    // Rows per band (0: about 64K pixels per band). Tests force small bands.
    void setBandRows(int rows) { bandRows_ = rows; }
    // Bytes of float buffers and scratch kept between renders.
    std::size_t retainedBytes() const;

private:
    std::unique_ptr<RenderBuffers> buffers_;
    std::unique_ptr<class QMutex> mutex_;
    int maximumThreads_ = 0;
    int bandRows_ = 0;
};

// The source bitmap in a format the executor reads directly (RGB32 or
// ARGB32 premultiplied); converts other formats.
QImage executorSource(const QImage& source);

// The straightforward single-threaded renderer: decodes the whole photo,
// runs every stage (identities included) over the whole picture into a new
// buffer, and encodes the result. The tests' correctness oracle and the
// benchmark's baseline.
QImage renderReference(const RenderPlan& plan);
