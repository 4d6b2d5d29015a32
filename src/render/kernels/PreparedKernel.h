// A kernel made ready for one render: its arguments turned into what the
// pixel loop needs (factors, tables, sampled guide planes) by the kernel's
// prepare step. Per-pixel kernels process one row at a time; neighbourhood
// kernels compute a band of rows from the whole input, reading `border()`
// rows above and below it. Prepared kernels are immutable while they run,
// so one object serves every worker thread.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <vector>

class FloatImage;
class WorkspaceKernel;

class PreparedKernel {
public:
    virtual ~PreparedKernel() = default;

    // True when this kernel leaves every pixel unchanged; the executor drops it.
    virtual bool isIdentity() const { return false; }
    // Rows of input needed above and below an output row (neighbourhood only).
    virtual int border() const { return 0; }

    // Per-pixel kernels: `in` and `out` are distinct rows of `width` RGBA
    // pixels at row `y` of the picture.
    virtual void processRow(const float* in, float* out, int width, int y) const;
    // Per-pixel kernels that can read a row of the 8-bit photo (ARGB32,
    // opaque or premultiplied) themselves say so here; processSourceRow then
    // gives exactly what colour::decodeRow followed by processRow gives, and
    // the executor leaves out the decode when such a kernel comes first.
    virtual bool readsSourceRows() const { return false; }
    virtual void processSourceRow(const uchar* bgra, float* out, int width, int y, bool opaque) const;
    // Neighbourhood kernels: rows [y0, y1) of the result into `out`, one
    // row every `outStride` floats; `scratch` belongs to the calling worker
    // and is grown by the kernel as needed (reused between bands).
    virtual void processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                             std::vector<float>& scratch) const;
    // The single-threaded reference's form of processBand: a kernel whose
    // fast path approximates a direct computation gives the direct one here.
    virtual void processReferenceBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                                      std::vector<float>& scratch) const
    {
        processBand(in, out, outStride, y0, y1, scratch);
    }
    // Neighbourhood kernels: true when each output row is made from the
    // input alone, at the same cost whichever band asks for it (nothing set
    // up per band, nothing carried from row to row), so the executor may ask
    // for a few rows at a time and hand them on while they are in cache.
    virtual bool makesRowsIndependently() const { return false; }
    // Neighbourhood kernels that build state of their own during a pass
    // (the lens blur's reduced copies) offer the executor more through a
    // WorkspaceKernel; the executor asks once per pass.
    virtual const WorkspaceKernel* workspaceKernel() const { return nullptr; }
};

// Adapts a prepared record and its free row function to PreparedKernel.
template <typename Prepared, void (*RowFunction)(const float*, float*, int, int, const Prepared&)>
class PreparedRowKernel : public PreparedKernel {
public:
    explicit PreparedRowKernel(Prepared prepared, bool identity = false)
        : prepared_(std::move(prepared)), identity_(identity) {}
    bool isIdentity() const override { return identity_; }
    // A stage that leaves the picture unchanged passes its row on as it
    // is, so that renders that run it (the reference) and renders that skip
    // it (the executor) agree to the bit.
    void processRow(const float* in, float* out, int width, int y) const override
    {
        if (identity_) {
            if (in != out)
                std::memmove(out, in, sizeof(float) * 4 * size_t(std::max(width, 0)));
            return;
        }
        RowFunction(in, out, width, y, prepared_);
    }
    const Prepared& prepared() const { return prepared_; }

private:
    Prepared prepared_;
    bool identity_;
};
