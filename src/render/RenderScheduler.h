// Renders of the base photograph off the main thread. The main thread takes
// a snapshot of what the render reads, a worker renders it, and the picture
// comes back on the main queue. One render runs at a time; requests made
// meanwhile fold into one that starts, from a fresh snapshot, when the
// running one ends, so the newest state always wins and a slider drag never
// queues up a backlog. A draft that a newer request overtakes while it
// waits for a worker is dropped unrendered. Pictures reach the delivery
// callback in request order only: a result older than one already shown is
// dropped, so a draft never replaces a newer final picture.
#pragma once

#include "render/RenderChain.h"

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

class KestruneCore;

// Whether a picture is a draft shown while a gesture runs or the final
// picture of the state; the lens's own quality level is RenderQuality.
enum class RenderPass { draft, final };

struct ScheduledRender {
    QImage image;
    RenderPass pass = RenderPass::final;
    quint64 generation = 0;
};

class RenderScheduler {
public:
    // Takes the snapshot of a render (main thread; the flag asks for a draft).
    using SnapshotSource = std::function<RenderSnapshot(bool draft)>;
    // Renders a snapshot; runs on a worker thread.
    using Renderer = std::function<std::optional<QImage>(const RenderSnapshot&)>;
    using Delivery = std::function<void(const ScheduledRender&)>;

    RenderScheduler(SnapshotSource snapshots, Renderer renderer);
    // Over the render core, which must outlive the renders it started.
    explicit RenderScheduler(KestruneCore& core);
    ~RenderScheduler();
    RenderScheduler(const RenderScheduler&) = delete;
    RenderScheduler& operator=(const RenderScheduler&) = delete;

    // Called on the main thread with each picture that is newer than the
    // last one delivered.
    void setDelivery(Delivery delivery);
    // Called on the main thread when a final render has ended, with or
    // without a picture, after its delivery and before the outputs waiting
    // for it are answered.
    void setFinalEnded(std::function<void(quint64 generation)> ended);

    // A full-resolution final render of the current state. Returns the
    // request's generation.
    quint64 requestFinal();
    // A draft of a reduced copy of the photograph whose long side is
    // `proxyLongSide` pixels (never larger than the photograph).
    quint64 requestDraft(int proxyLongSide);

    // Calls `done` on the main thread with the final picture of the state as
    // it is now: at once when that picture is already shown, otherwise after
    // the final render it waits for (requested here when none is due); with
    // no picture when that render fails. Outputs (save, copy, export) go
    // through here so they never take a draft.
    void settle(std::function<void(std::optional<QImage>)> done);

    // The pictures of every render requested so far are no longer delivered
    // (the photograph they show was replaced); outputs waiting for them get
    // the picture of a new final render instead.
    void discardResults();

    // No render running or waiting to start.
    bool isIdle() const;
    quint64 deliveredGeneration() const;
    std::optional<RenderPass> deliveredPass() const;

    // The long side of the draft photograph for a canvas showing the picture
    // over `canvasPixels` device pixels (its on-screen size times the
    // screen's pixel ratio): that long side, so a draft has one pixel per
    // device pixel; unknownCanvasLongSide while the canvas has no size yet.
    static int proxyLongSide(QSize canvasPixels);
    static constexpr int unknownCanvasLongSide = 1024;

    struct State;

private:
    std::shared_ptr<State> state_;
};
