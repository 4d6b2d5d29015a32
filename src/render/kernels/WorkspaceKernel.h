// What a neighbourhood kernel that builds large state of its own during a
// pass (the lens blur's reduced copies) offers the executor beyond
// PreparedKernel. The executor asks a kernel for it once per pass
// (PreparedKernel::workspaceKernel) and then runs the pass's bands through
// the Pass it is given: the state lives there, in memory the executor may
// lend, and goes with it when the pass ends. The prepared kernel itself
// stays immutable, so one object serves every render that keeps it.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <vector>

class FloatImage;

class WorkspaceKernel {
public:
    virtual ~WorkspaceKernel() = default;

    // True when a band reads no input rows beyond `border()` around itself
    // once its pass's first processBand call has returned (state built from
    // the whole input, like reduced copies, is complete by then), so the
    // executor may write the result over its input.
    virtual bool readsOnlyBorderRows() const = 0;
    // For kernels that make a band's rows in order, one at a time, and
    // while making row y read no input row above y - rowsReadBehind(): that
    // reach (at least border()), or -1 for kernels that cannot. The
    // executor then holds only the last few finished rows of a band that
    // writes over its input, instead of the whole band.
    virtual int rowsReadBehind() const = 0;
    // How many floats of state an input of width x height needs (0: none),
    // so that the executor can lend them out of a float picture the pass
    // leaves idle instead of the kernel holding memory of its own next to
    // the executor's pictures.
    virtual std::size_t workspaceFloats(int width, int height) const = 0;

    // Receives a band's rows one at a time, in order, as they are made.
    class BandRows {
    public:
        virtual ~BandRows() = default;
        // Where row y is to be written: a row of the band's width.
        virtual float* row(int y) = 0;
        // Row y is written and will not be touched again.
        virtual void finished(int y) = 0;
    };

    // One pass of the kernel over one input: its bands, from any number of
    // worker threads at once.
    class Pass {
    public:
        virtual ~Pass() = default;
        // Rows [y0, y1) of the result into `out`, one row every `outStride`
        // floats; `scratch` belongs to the calling worker.
        virtual void processBand(float* out, qsizetype outStride, int y0, int y1,
                                 std::vector<float>& scratch) const = 0;
        // Rows [y0, y1) handed to `rows` as they are made (only where
        // rowsReadBehind() is not -1).
        virtual void processBandRows(BandRows& rows, int y0, int y1, std::vector<float>& scratch) const = 0;
    };

    // Starts a pass over `in` with `floats` floats at `data` (64-byte
    // aligned; none when null) lent for the pass's state, which the pass
    // lets go of when it is destroyed. `in` and the lent memory must outlive
    // the pass.
    virtual std::unique_ptr<Pass> lendWorkspace(const FloatImage& in, float* data, std::size_t floats) const = 0;
};
