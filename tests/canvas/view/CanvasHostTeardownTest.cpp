// A canvas host that goes with its gesture routers: the routers leave while
// the host is still whole, so no event sent by the host's base classes as
// they are torn down reaches a router that would ask the half-gone host.
#include "canvas/view/CanvasGestureRouter.h"
#include "canvas/view/CanvasHost.h"

#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

class SilentTarget : public CanvasGestureTarget {
public:
    void canvasTouchesBegan(const QPointF&, CanvasView*) override {}
    void canvasTouchesMoved(const QPointF&) override {}
    void canvasTouchesEnded() override {}
    void canvasTap(const QPointF&, CanvasView*) override {}
    void canvasDoubleTap(const QPointF&) override {}
    void canvasPan(CanvasPan&) override {}
    void canvasPinch(CanvasPinch&) override {}
};

} // namespace

TEST(CanvasHostTeardown, TheRoutersGoBeforeTheViewportAndTheHostsBaseClasses)
{
    auto host = std::make_unique<CanvasHost>();
    host->resize(120, 80);
    host->show();
    QStringList order;
    for (int i = 0; i < 2; ++i) {
        auto* router = new CanvasGestureRouter(host.get(), std::make_unique<SilentTarget>());
        QObject::connect(router, &QObject::destroyed, [&order] { order.append(QStringLiteral("router")); });
    }
    QObject::connect(host->viewport(), &QObject::destroyed, [&order] { order.append(QStringLiteral("viewport")); });
    host.reset();
    EXPECT_EQ(order, (QStringList{"router", "router", "viewport"}));
}
