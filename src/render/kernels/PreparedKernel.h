// A kernel made ready for one render: its arguments turned into what the
// pixel loop needs (factors, tables, sampled guide planes) by the kernel's
// prepare step. Per-pixel kernels process one row at a time; neighbourhood
// kernels compute a band of rows from the whole input, reading `border()`
// rows above and below it. Prepared kernels are immutable while they run,
// so one object serves every worker thread.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

class FloatImage;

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
    // Neighbourhood kernels: true when a band reads no input rows beyond
    // `border()` around itself once its first processBand call has returned
    // (state built from the whole input, like reduced copies, is complete by
    // then), so the executor may write the result over its input.
    virtual bool readsOnlyBorderRows() const { return false; }
    // Neighbourhood kernels: true when each output row is made from the
    // input alone, at the same cost whichever band asks for it (nothing set
    // up per band, nothing carried from row to row), so the executor may ask
    // for a few rows at a time and hand them on while they are in cache.
    virtual bool makesRowsIndependently() const { return false; }
    // Receives a band's rows one at a time, in order, as a neighbourhood
    // kernel finishes them.
    class BandRows {
    public:
        virtual ~BandRows() = default;
        // Where row y is to be written: a row of the band's width.
        virtual float* row(int y) = 0;
        // Row y is written and will not be touched again.
        virtual void finished(int y) = 0;
    };
    // Neighbourhood kernels that make a band's rows in order, one at a time,
    // and while making row y read no input row above y - rowsReadBehind():
    // that reach (at least border()), or -1 for kernels that cannot. The
    // executor then holds only the last few finished rows of a band that
    // writes over its input, instead of the whole band.
    virtual int rowsReadBehind() const { return -1; }
    // Rows [y0, y1) handed to `rows` as they are made (only where
    // rowsReadBehind() is not -1); otherwise as processBand.
    virtual void processBandRows(const FloatImage& in, BandRows& rows, int y0, int y1,
                                 std::vector<float>& scratch) const
    {
        Q_UNUSED(in);
        Q_UNUSED(rows);
        Q_UNUSED(y0);
        Q_UNUSED(y1);
        Q_UNUSED(scratch);
    }
    // Called by the executor and the reference before a render that runs
    // this kernel: a kernel that builds state of its own from the input
    // during a render (the lens blur's reduced copies) starts afresh, so a
    // prepared kernel kept for the next render (PreparedKernelCache) never
    // serves a render with the last one's state.
    virtual void beginRender() const {}
    // Neighbourhood kernels that build large state of their own during a
    // pass (the lens blur's reduced copies): how many floats of it an input
    // of width x height needs (0: none), so that the executor can lend them
    // out of a float picture the pass leaves idle instead of the kernel
    // holding memory of its own next to the executor's pictures.
    virtual std::size_t workspaceFloats(int width, int height) const
    {
        Q_UNUSED(width);
        Q_UNUSED(height);
        return 0;
    }
    // The executor lends `floats` floats at `data` (64-byte aligned) to the
    // pass that runs this kernel, before its first band, and calls again with
    // none once the pass has ended: the kernel then lets go of whatever it
    // built there.
    virtual void lendWorkspace(float* data, std::size_t floats) const
    {
        Q_UNUSED(data);
        Q_UNUSED(floats);
    }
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
