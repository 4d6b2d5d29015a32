// The view helpers: gradient directions and layers, blur views, the blur
// loader and its tint, attention animations, border flashes, snapshots and
// the tree and layout utilities.
#include "widgets/feedback/helpers/BlurLoader.h"
#include "widgets/feedback/helpers/Spinner.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include "support/TestEnvironment.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QPainter>
#include <QScrollArea>
#include <QTest>

namespace {

class ViewHelpersTest : public testing_support::ServicesTest {
protected:
    ViewHelpersTest() { view.resize(200, 100); }
    QWidget view;
};

// Points are in unit coordinates on a circle of radius 0.5 about the centre, with y downwards: 0
// runs from top to bottom and 90 from left to right. At 45 the start is 0.5 - 0.5 * 0.7071 =
// 0.1464 on both axes, so a diagonal does not reach the corners. The table holds four decimals,
// hence the tolerance of 1e-4.
TEST_F(ViewHelpersTest, GradientDirectionFromAngle)
{
    struct Row {
        float angle;
        QPointF start;
        QPointF end;
    };
    const Row rows[] = {
        {0, {0.5, 0}, {0.5, 1}},
        {90, {0, 0.5}, {1, 0.5}},
        {45, {0.1464, 0.1464}, {0.8536, 0.8536}},
        {180, {0.5, 1}, {0.5, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.angle);
        const auto [start, end] = ViewHelpers::gradientPoints(row.angle);
        EXPECT_NEAR(start.x(), row.start.x(), 1e-4);
        EXPECT_NEAR(start.y(), row.start.y(), 1e-4);
        EXPECT_NEAR(end.x(), row.end.x(), 1e-4);
        EXPECT_NEAR(end.y(), row.end.y(), 1e-4);
    }
}

TEST_F(ViewHelpersTest, GradientFillOnceThenOutlineReplacesIt)
{
    ViewHelpers::addGradientBorder(&view, {Qt::red, Qt::blue}, 90, 24);
    view.resize(300, 120);
    ViewHelpers::addGradientBorder(&view, {Qt::green}, 0, 5);
    QList<ViewHelpers::GradientLayer*> layers = ViewHelpers::gradientLayers(&view);
    ASSERT_EQ(layers.size(), 1);
    EXPECT_EQ(layers[0]->geometry(), QRect(0, 0, 300, 120));
    EXPECT_EQ(layers[0]->colors, (QList<QColor>{Qt::red, Qt::blue}));
    EXPECT_DOUBLE_EQ(layers[0]->cornerRadius, 24);
    EXPECT_FALSE(layers[0]->maskLineWidth.has_value());

    ViewHelpers::setGradientBackground(&view, {Qt::white, Qt::black}, 17, 2, 90);
    // Runs the deletions that deleteLater has queued and that otherwise wait for the event loop,
    // so a layer released that way is not counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    layers = ViewHelpers::gradientLayers(&view);
    ASSERT_EQ(layers.size(), 1);
    EXPECT_EQ(layers[0]->maskLineWidth, std::optional<double>(2));
    EXPECT_DOUBLE_EQ(ViewHelpers::layer(&view)->cornerRadius(), 17);
    EXPECT_DOUBLE_EQ(ViewHelpers::layer(&view)->borderWidth(), 0);

    ViewHelpers::addRadialGradient(&view, {Qt::white, Qt::black});
    ViewHelpers::removeGradientLayer(&view);
    EXPECT_EQ(ViewHelpers::gradientLayers(&view).size(), 1);
    ViewHelpers::removeGradientLayers(&view);
    EXPECT_TRUE(ViewHelpers::gradientLayers(&view).isEmpty());
    ViewHelpers::removeGradientLayer(&view); // nothing left: no effect
}

// Plain blurs and loaders pile up, and each removal call takes one, so a caller needs as many
// removals as additions. The loader and the colour overlay are both BlurLoader widgets, so
// removeBlurLoader serves both. A tagged blur differs: adding one replaces the earlier.
TEST_F(ViewHelpersTest, RemovalsTakeOneAtATime)
{
    ViewHelpers::addBlurBackground(&view, ViewHelpers::BlurStyle::dark);
    ViewHelpers::addBlurBackground(&view, ViewHelpers::BlurStyle::systemUltraThinMaterialDark);
    ViewHelpers::removeBlurViews(&view);
    const auto blurs = view.findChildren<ViewHelpers::VisualEffectView*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(blurs.size(), 1);
    EXPECT_EQ(blurs[0]->geometry(), view.rect());

    const QColor tint(255, 0, 0, 100);
    ViewHelpers::showBlurLoader(&view, Qt::yellow, Qt::cyan, tint);
    ViewHelpers::addColorOverlay(&view, Qt::yellow, Qt::cyan, tint);
    ViewHelpers::removeBlurLoader(&view);
    EXPECT_EQ(view.findChildren<BlurLoader*>().size(), 1);
    ViewHelpers::removeBlurLoader(&view);
    EXPECT_TRUE(view.findChildren<BlurLoader*>().isEmpty());

    ViewHelpers::addTaggedBlur(&view, ViewHelpers::BlurStyle::dark);
    ViewHelpers::VisualEffectView* tagged = ViewHelpers::addTaggedBlur(&view, ViewHelpers::BlurStyle::dark);
    EXPECT_EQ(ViewHelpers::viewWithTag(&view, 111), tagged);
    int taggedCount = 0;
    for (QWidget* each : ViewHelpers::allSubviews(&view))
        taggedCount += ViewHelpers::viewTag(each) == 111;
    EXPECT_EQ(taggedCount, 1);
}

// The loader and the overlay build the same widget with the same background and differ in alpha,
// 0.5 against 1.0. The first colour passed becomes the spinner's inner colour and the second its
// outer one.
TEST_F(ViewHelpersTest, BlurLoaderShowsItsTintAndSpinner)
{
    const QColor tint(0, 200, 100, 90);
    ViewHelpers::showBlurLoader(&view, Qt::yellow, Qt::cyan, tint);
    auto* half = view.findChild<BlurLoader*>();
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->backgroundColor(), tint); // the tint is honoured
    EXPECT_EQ(half->blurColor, tint);
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(half), 0.5);
    EXPECT_EQ(half->spinner->innerColor, QColor(Qt::yellow));
    EXPECT_EQ(half->spinner->outerColor, QColor(Qt::cyan));
    EXPECT_EQ(half->spinner->size(), QSize(100, 100));
    EXPECT_EQ(half->spinner->geometry().center(), QRect(0, 0, 200, 100).center());
    EXPECT_TRUE(half->spinner->hasAnimation(QStringLiteral("rotateOuter")));
    EXPECT_TRUE(half->spinner->hasAnimation(QStringLiteral("rotateInner")));
    ViewHelpers::removeBlurLoader(&view);

    ViewHelpers::addColorOverlay(&view, Qt::yellow, Qt::cyan, tint);
    auto* full = view.findChildren<BlurLoader*>().last();
    EXPECT_EQ(full->backgroundColor(), tint);
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(full), 1.0);

    Spinner spinner;
    EXPECT_EQ(spinner.innerColor, QColor(0x00, 0xe7, 0x8b));
    EXPECT_EQ(spinner.outerColor, QColor(0x76, 0x0f, 0xf3));
    EXPECT_DOUBLE_EQ(spinner.outerAnimationDuration, 2.0);
    EXPECT_DOUBLE_EQ(spinner.innerAnimationDuration, 1.6);
}

// wiggle, flipX and flipY share one animation, a small rotation about z that starts at -0.1. Scale
// takes all three axes to 1.05, while squish takes only y to 0.9.
TEST_F(ViewHelpersTest, AttentionAnimationsByType)
{
    using ViewHelpers::attentionAnimation;
    const auto wiggle = attentionAnimation(AnimateType::wiggle);
    for (AnimateType same : {AnimateType::flipX, AnimateType::flipY}) {
        const auto other = attentionAnimation(same);
        EXPECT_EQ(other.keyPath, wiggle.keyPath);
        EXPECT_EQ(other.from, wiggle.from);
        EXPECT_EQ(other.to, wiggle.to);
        EXPECT_EQ(other.autoreverses, wiggle.autoreverses);
    }
    EXPECT_EQ(wiggle.keyPath, QStringLiteral("transform.rotation.z"));
    EXPECT_DOUBLE_EQ(wiggle.from.toDouble(), -0.1);
    const auto spin = attentionAnimation(AnimateType::spin);
    EXPECT_DOUBLE_EQ(spin.to.toDouble(), 3.141592653589793);
    EXPECT_FALSE(spin.autoreverses);
    EXPECT_EQ(attentionAnimation(AnimateType::scale).to.value<QList<double>>(), (QList<double>{1.05, 1.05, 1.05}));
    EXPECT_EQ(attentionAnimation(AnimateType::squish).keyPath, QStringLiteral("transform.scale.y"));
    EXPECT_DOUBLE_EQ(attentionAnimation(AnimateType::squish).to.toDouble(), 0.9);

    for (int i = 0; i < 20; ++i) {
        ViewHelpers::animate(&view, true, AnimateType::scale);
        const double cycle = ViewHelpers::attentionCycleLength(&view);
        EXPECT_GE(cycle, 5.0);
        EXPECT_LT(cycle, 7.0);
    }
    ViewHelpers::Layer* layer = ViewHelpers::layer(&view);
    EXPECT_TRUE(layer->animationKeys().contains(QStringLiteral("iconShakeAnimation")));
    // A loop count of -1 means endless in Qt, so the shaking does not run out by itself and has to
    // be stopped.
    EXPECT_EQ(layer->animation(QStringLiteral("iconShakeAnimation"))->loopCount(), -1);
    // Stopping removes every animation of the layer, also others'.
    ViewHelpers::animateBorderWidth(&view, 3, 10);
    // The type passed when stopping has no bearing: scale is running and wiggle is named, yet the
    // layer is cleared, the border animation included.
    ViewHelpers::animate(&view, false, AnimateType::wiggle);
    EXPECT_TRUE(layer->animationKeys().isEmpty());
}

// The layer keeps two values: borderWidth is the resting one, and presentedBorderWidth is what the
// running animation shows. A flash leaves the resting width alone, so that width is what remains
// when the animations are gone.
TEST_F(ViewHelpersTest, BorderFlashesReturnToThePreviousBorder)
{
    ViewHelpers::Layer* layer = ViewHelpers::layer(&view);
    ViewHelpers::setWhiteBorder(&view);
    EXPECT_DOUBLE_EQ(layer->borderWidth(), 0);
    EXPECT_EQ(layer->borderColor(), std::optional<QColor>(QColor(Qt::black)));
    EXPECT_DOUBLE_EQ(layer->presentedBorderWidth(), 2); // starts as a white 2-point border
    EXPECT_TRUE(layer->animationKeys().contains(QStringLiteral("Width")));
    EXPECT_TRUE(layer->animationKeys().contains(QStringLiteral("borderColor")));
    clock().advance(0.7);
    EXPECT_TRUE(layer->animationKeys().isEmpty());

    layer->setBorderWidth(1);
    ViewHelpers::flashIndigoBorder(&view);
    EXPECT_DOUBLE_EQ(layer->borderWidth(), 1);
    EXPECT_EQ(layer->borderColor(), std::optional<QColor>(QColor(88, 86, 214)));
    EXPECT_DOUBLE_EQ(layer->shadowRadius(), 30);
    // 1.9 and then 0.11 make 2.01, so the flash must last beyond 1.9 and be over just after 2.
    clock().advance(1.9);
    EXPECT_TRUE(layer->animationKeys().contains(QStringLiteral("Width")));
    clock().advance(0.11);
    EXPECT_TRUE(layer->animationKeys().isEmpty());
}

TEST_F(ViewHelpersTest, AViewDestroyedMidFlashTearsItsAnimationsDownFirst)
{
    // The flash's end hooks call the layer; they must never run on a layer
    // that is already half destroyed (no longer a Layer).
    auto* owner = new QWidget;
    owner->resize(80, 40);
    ViewHelpers::setWhiteBorder(owner);
    ViewHelpers::Layer* layer = ViewHelpers::layer(owner);
    // Kept as a QObject pointer because the cast below asks the object for its present type. Once
    // the Layer destructor has finished, the object is no longer a Layer to Qt and the cast gives
    // null.
    QObject* layerObject = layer;
    int torn = 0, whileStillALayer = 0;
    for (const QString& key : layer->animationKeys()) {
        QObject::connect(layer->animation(key), &QObject::destroyed, [&, layerObject] {
            ++torn;
            if (qobject_cast<ViewHelpers::Layer*>(layerObject))
                ++whileStillALayer;
        });
    }
    delete owner;
    // One for each of the two keys a white flash adds, Width and borderColor. Equal counts mean
    // that both animations went while the object was still a Layer.
    EXPECT_EQ(torn, 2);
    EXPECT_EQ(whileStillALayer, 2);
    clock().runAll(); // the pending end-of-flash steps find nothing to touch
}

TEST_F(ViewHelpersTest, SnapshotLeavesTheLiveViewAsItWas)
{
    auto* child = new QWidget(&view);
    child->setGeometry(10, 10, 50, 50);
    child->setStyleSheet(QStringLiteral("background: red;"));
    child->setAutoFillBackground(true);
    ViewHelpers::setContentScaleRecursively(&view, 1.0);

    const QImage image = ViewHelpers::snapshotImage(&view, 3.0, QRectF(0, 0, 100, 50));
    EXPECT_EQ(image.size(), QSize(300, 150));
    // Pixel (60, 60) at scale 3 is point (20, 20), inside the child, which covers 10 to 59 both
    // ways.
    EXPECT_EQ(QColor(image.pixel(60, 60)).red(), 255); // the red child, at three times the scale
    for (QWidget* each : QList<QWidget*>{&view, child})
        EXPECT_DOUBLE_EQ(ViewHelpers::contentScale(each), 1.0);
    EXPECT_EQ(view.size(), QSize(200, 100));

    const QImage inset = ViewHelpers::snapshotImageInset(&view, 2.0, true, QRectF(0, 0, 100, 50));
    // 100 by 50 at scale 2 would be 200 by 100; the inset takes 16 pixels off the width and the
    // height.
    EXPECT_EQ(inset.size(), QSize(184, 84));
    EXPECT_FALSE(inset.hasAlphaChannel());
    EXPECT_EQ(ViewHelpers::renderedImage(&view, 1.0, QRectF(0, 0, 20, 20)).size(), QSize(20, 20));
}

TEST_F(ViewHelpersTest, TreeAndLayoutUtilities)
{
    auto* a = new QWidget(&view);
    auto* a1 = new QWidget(a);
    auto* b = new QWidget(&view);
    // The order is depth first with parents before children, so a1 comes before b, its parent's
    // sibling.
    EXPECT_EQ(ViewHelpers::allSubviews(&view), (QList<QWidget*>{a, a1, b}));

    QScrollArea area;
    auto* content = new QWidget;
    area.setWidget(content);
    auto* item = new QWidget(content);
    item->setGeometry(10, 20, 100, 50);
    ViewHelpers::fitContentSizeToSubviews(&area);
    EXPECT_EQ(content->size(), QSize(110, 70));

    // Qt holds back the resize events of hidden widgets until they are shown, so b must be visible
    // for its later resize to be reported at once.
    view.show();
    auto* pinned = new QWidget(b);
    b->resize(40, 30);
    ViewHelpers::pinSubview(b, pinned);
    b->resize(80, 60);
    EXPECT_EQ(pinned->geometry(), QRect(0, 0, 80, 60));
}

} // namespace

namespace {

// Collects the warnings Qt writes while it lives.
class PaintWarnings {
public:
    // Qt hands back the handler it replaces and the destructor reinstalls it, so nested instances
    // must end in the reverse order of their start. In between, nothing is passed on to the old
    // handler, and messages other than warnings are dropped.
    PaintWarnings() { previous_ = qInstallMessageHandler(&PaintWarnings::record); }
    ~PaintWarnings() { qInstallMessageHandler(previous_); }
    // Static because Qt's handler is a plain function with no object to refer to. The list
    // outlives each instance, so it can be read after the old handler is back and has to be
    // cleared before a new use.
    static QStringList& seen()
    {
        static QStringList messages;
        return messages;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg)
            seen().append(message);
    }
    QtMessageHandler previous_ = nullptr;
};

// Paints red all over.
class RedPatch final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

} // namespace

// A faded view inside a view that once faded and is whole again (its effect
// stays installed) is painted on screen without a second painter on the
// window's surface, so neither paint is dropped.
TEST_F(ViewHelpersTest, AFadedViewInsideAnotherFadedViewPaintsOnScreen)
{
    QWidget window;
    window.resize(200, 200);
    auto* outer = new QWidget(&window);
    outer->setGeometry(10, 10, 180, 180);
    auto* inner = new RedPatch(outer);
    inner->setGeometry(20, 20, 100, 100);
    ViewHelpers::setAlpha(outer, 0.5);
    ViewHelpers::setAlpha(outer, 1.0);
    ViewHelpers::setAlpha(inner, 0.5);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    PaintWarnings::seen().clear();
    {
        PaintWarnings warnings;
        window.repaint();
        QCoreApplication::processEvents();
    }
    // Other warnings are let through; only Qt's complaint about a second painter on one device
    // fails the test.
    for (const QString& message : PaintWarnings::seen())
        EXPECT_FALSE(message.contains(QStringLiteral("one painter"))) << message.toStdString();
}
