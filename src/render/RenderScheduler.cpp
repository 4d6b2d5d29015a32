#include "render/RenderScheduler.h"

#include "platform/dispatch/Dispatch.h"
#include "render/KestruneCore.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace {

// The reduced photograph of drafts, kept while the photograph and the size
// stay the same. Only the render in flight touches it, and renders run one
// at a time.
struct ProxyCache {
    qint64 sourceKey = 0;
    int longSide = 0;
    QImage proxy;

    QImage reduced(const QImage& photo, int side)
    {
        const int photoSide = std::max(photo.width(), photo.height());
        if (photo.isNull() || side <= 0 || side >= photoSide)
            return photo;
        if (photo.cacheKey() != sourceKey || side != longSide || proxy.isNull()) {
            const QSize size = photo.size().scaled(side, side, Qt::KeepAspectRatio);
            proxy = photo.scaled(size.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            sourceKey = photo.cacheKey();
            longSide = side;
        }
        return proxy;
    }
};

struct Request {
    quint64 generation = 0;
    bool draft = false;
    int proxyLongSide = 0;
};

struct Waiter {
    quint64 generation = 0;
    std::function<void(std::optional<QImage>)> done;
};

} // namespace

struct RenderScheduler::State : std::enable_shared_from_this<RenderScheduler::State> {
    SnapshotSource snapshots;
    std::shared_ptr<const Renderer> renderer;
    Delivery delivery;
    std::function<void(quint64)> finalEnded;
    std::shared_ptr<ProxyCache> proxies = std::make_shared<ProxyCache>();
    // The newest generation asked for, read by workers: a draft older than
    // it when its worker picks it up is dropped unrendered.
    std::shared_ptr<std::atomic<quint64>> newest = std::make_shared<std::atomic<quint64>>(0);
    bool alive = true;

    quint64 lastGeneration = 0;
    std::optional<Request> pending;
    std::optional<Request> running;

    quint64 delivered = 0;
    quint64 discardedUpTo = 0; // results of these generations are not delivered
    std::optional<RenderPass> deliveredPass;
    QImage lastFinal;
    quint64 finishedFinal = 0; // newest final render that ended, with or without a picture
    std::optional<QImage> finishedPicture;
    std::vector<Waiter> waiters;

    quint64 request(bool draft, int proxyLongSide)
    {
        const quint64 generation = ++lastGeneration;
        newest->store(generation);
        // A final request stays final when a draft follows it: the draft's
        // newer state is rendered in full instead, and whoever waits for the
        // final picture gets it.
        const bool keepFinal = pending && !pending->draft;
        pending = Request{generation, draft && !keepFinal, proxyLongSide};
        start();
        return generation;
    }

    void start()
    {
        if (!alive || running || !pending)
            return;
        running = pending;
        pending.reset();
        RenderSnapshot snapshot = snapshots(running->draft);
        const Request job = *running;
        std::weak_ptr<State> weak = weak_from_this();
        platform::Dispatch::global([weak, renderer = renderer, proxies = proxies, newest = newest,
                                    snapshot = std::move(snapshot), job]() mutable {
            std::optional<QImage> picture;
            // A draft that a newer request has overtaken while it waited for
            // a worker shows a value the user has already left: the newer
            // request starts instead.
            const bool overtaken = job.draft && newest->load() > job.generation;
            if (!overtaken) {
                if (job.draft)
                    snapshot.photo = proxies->reduced(snapshot.photo, job.proxyLongSide);
                picture = (*renderer)(snapshot);
            }
            snapshot = RenderSnapshot{}; // let go of the photograph on this thread
            platform::Dispatch::main([weak, job, picture = std::move(picture)] {
                if (const std::shared_ptr<State> state = weak.lock())
                    state->finish(job, picture);
            });
        });
    }

    void finish(const Request& job, const std::optional<QImage>& picture)
    {
        const std::shared_ptr<State> keep = shared_from_this(); // callbacks may drop the scheduler
        running.reset();
        const RenderPass pass = job.draft ? RenderPass::draft : RenderPass::final;
        if (picture && job.generation > delivered && job.generation > discardedUpTo) {
            delivered = job.generation;
            deliveredPass = pass;
            if (!job.draft)
                lastFinal = *picture;
            if (delivery)
                delivery(ScheduledRender{*picture, pass, job.generation});
        }
        if (!job.draft) {
            if (finalEnded)
                finalEnded(job.generation);
            if (job.generation <= discardedUpTo) {
                // Its picture shows a replaced photograph: whoever waits for
                // it waits for a render of the current state instead.
                if (std::any_of(waiters.begin(), waiters.end(),
                                [&](const Waiter& w) { return w.generation <= job.generation; })) {
                    const quint64 again = request(false, 0);
                    for (Waiter& waiter : waiters)
                        waiter.generation = std::max(waiter.generation, again);
                }
                start();
                return;
            }
            finishedFinal = std::max(finishedFinal, job.generation);
            finishedPicture = picture;
            std::vector<Waiter> answered;
            auto split = std::stable_partition(waiters.begin(), waiters.end(),
                                               [&](const Waiter& w) { return w.generation > job.generation; });
            std::move(split, waiters.end(), std::back_inserter(answered));
            waiters.erase(split, waiters.end());
            for (Waiter& waiter : answered)
                waiter.done(picture);
        }
        start();
    }

    void settle(std::function<void(std::optional<QImage>)> done)
    {
        const bool shown = !running && !pending && deliveredPass == RenderPass::final
                           && delivered == lastGeneration && delivered > discardedUpTo;
        if (shown) {
            done(lastFinal);
            return;
        }
        quint64 awaited = 0;
        if (running && !running->draft && running->generation == lastGeneration && !pending)
            awaited = running->generation;
        else
            awaited = request(false, 0);
        if (awaited <= finishedFinal) { // ended already (a dispatcher that runs work at once)
            done(finishedPicture);
            return;
        }
        waiters.push_back(Waiter{awaited, std::move(done)});
    }
};

RenderScheduler::RenderScheduler(SnapshotSource snapshots, Renderer renderer)
    : state_(std::make_shared<State>())
{
    state_->snapshots = std::move(snapshots);
    state_->renderer = std::make_shared<const Renderer>(std::move(renderer));
}

RenderScheduler::RenderScheduler(KestruneCore& core)
    : RenderScheduler([&core](bool draft) { return core.snapshot(draft, false); },
                      [&core](const RenderSnapshot& snapshot) { return core.render(snapshot); })
{
}

RenderScheduler::~RenderScheduler()
{
    state_->alive = false;
    state_->delivery = nullptr;
    state_->finalEnded = nullptr;
    state_->waiters.clear();
}

void RenderScheduler::setDelivery(Delivery delivery) { state_->delivery = std::move(delivery); }

void RenderScheduler::setFinalEnded(std::function<void(quint64)> ended) { state_->finalEnded = std::move(ended); }

void RenderScheduler::discardResults() { state_->discardedUpTo = state_->lastGeneration; }

quint64 RenderScheduler::requestFinal() { return state_->request(false, 0); }

quint64 RenderScheduler::requestDraft(int proxyLongSide) { return state_->request(true, proxyLongSide); }

void RenderScheduler::settle(std::function<void(std::optional<QImage>)> done) { state_->settle(std::move(done)); }

bool RenderScheduler::isIdle() const { return !state_->running && !state_->pending; }

quint64 RenderScheduler::deliveredGeneration() const { return state_->delivered; }

std::optional<RenderPass> RenderScheduler::deliveredPass() const { return state_->deliveredPass; }

int RenderScheduler::proxyLongSide(QSize canvasPixels)
{
    const int side = std::max(canvasPixels.width(), canvasPixels.height());
    return side > 0 ? side : unknownCanvasLongSide;
}
