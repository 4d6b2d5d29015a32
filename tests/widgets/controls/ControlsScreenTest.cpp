// The controls placed in a window the way a screen places them: a tinted
// window with a photo tile carrying the selection badge, the two sliders in
// a layout, a panel styled through the named styling properties, a gradient
// and a shimmering button, and the blur loader with its spinner over the
// panel. Everything is checked in the grabbed window.
#include "widgets/controls/BorderShimmerView.h"
#include "widgets/controls/CheckmarkView.h"
#include "widgets/controls/HorizontalSliderView.h"
#include "widgets/controls/KineticScrollView.h"
#include "widgets/controls/PrecisionLevelSlider.h"
#include "widgets/controls/RadialGradientLayer.h"
#include "widgets/controls/SelectionFeedbackGenerator.h"
#include "widgets/controls/ViewStyling.h"
#include "widgets/feedback/helpers/BlurLoader.h"
#include "widgets/feedback/helpers/Spinner.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollEvent>
#include <QScroller>
#include <QTest>
#include <QVBoxLayout>

namespace {

bool near(const QColor& a, const QColor& b, int tolerance = 4)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

class ControlsScreenTest : public testing_support::ServicesTest {};

TEST_F(ControlsScreenTest, ControlsWorkTogetherInAWindow)
{
    QWidget window;
    window.resize(640, 480);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(30, 30, 30));
    palette.setColor(QPalette::Link, QColor(255, 149, 0));
    window.setPalette(palette);

    auto* column = new QVBoxLayout(&window);
    auto* row = new QHBoxLayout;
    column->addLayout(row);

    // A photo tile with its badge in the corner, faded out until selected.
    auto* tile = new QLabel;
    tile->setFixedSize(120, 120);
    tile->setAutoFillBackground(true);
    QPalette tilePalette = tile->palette();
    tilePalette.setColor(QPalette::Window, QColor(90, 120, 150));
    tile->setPalette(tilePalette);
    auto* badge = new CheckmarkView(tile);
    badge->setGeometry(90, 6, 24, 24);
    ViewHelpers::setAlpha(badge, 0);
    row->addWidget(tile);

    // A panel styled as a screen styles it in code, by the properties' names.
    auto* panel = new QWidget;
    panel->setFixedSize(200, 120);
    ASSERT_TRUE(ViewStyling::setValue(panel, "borderWidth2", 3.0));
    ASSERT_TRUE(ViewStyling::setValue(panel, "borderColor2", QColor(Qt::white)));
    ASSERT_TRUE(ViewStyling::setValue(panel, "cornerRadius2", 16.0));
    row->addWidget(panel);

    auto* gradient = new RadialGradientLayer;
    gradient->setFixedSize(120, 120);
    row->addWidget(gradient);
    auto* shimmer = new BorderShimmerView;
    shimmer->setFixedSize(100, 100);
    row->addWidget(shimmer);

    auto* precision = new PrecisionLevelSlider;
    precision->setFixedHeight(precision->sizeHint().height());
    column->addWidget(precision);
    auto* horizontal = new HorizontalSliderView;
    horizontal->setFixedHeight(40);
    column->addWidget(horizontal);
    column->addStretch();

    window.show();
    // The loader goes over the panel once it is laid out, as a busy screen does.
    ViewHelpers::showBlurLoader(panel, QColor(0x00, 0xe7, 0x8b), QColor(0x76, 0x0f, 0xf3), QColor(0, 0, 100, 80));
    auto* loader = panel->findChild<BlurLoader*>();
    ASSERT_NE(loader, nullptr);

    QImage image = window.grab().toImage();
    const QPoint tileAt = tile->mapTo(&window, QPoint(0, 0));
    const QPoint badgeCentre = tileAt + badge->geometry().topLeft() + QPoint(3, 12);
    // Faded out: the tile shows through.
    EXPECT_TRUE(near(image.pixelColor(badgeCentre), QColor(90, 120, 150)));
    // The spinner built its rings and label when the window drew it.
    Spinner* spinner = loader->spinner;
    ASSERT_NE(spinner->label(), nullptr);
    EXPECT_TRUE(spinner->outerView->isVisible());
    EXPECT_EQ(spinner->innerView->geometry(), QRect(10, 10, 80, 80));
    EXPECT_EQ(spinner->outerView->strokeColor, QColor(0x76, 0x0f, 0xf3));
    // The gradient's centre is red, its corners the window's ground.
    const QPoint gradientAt = gradient->mapTo(&window, QPoint(0, 0));
    EXPECT_TRUE(near(image.pixelColor(gradientAt + QPoint(60, 60)), QColor(Qt::red), 10));
    EXPECT_TRUE(near(image.pixelColor(gradientAt + QPoint(1, 1)), QColor(30, 30, 30)));

    // Selected: the badge fades in, in the window's tint; a new tint follows.
    ViewHelpers::setAlpha(badge, 1);
    image = window.grab().toImage();
    EXPECT_TRUE(near(image.pixelColor(badgeCentre), QColor(255, 149, 0))) << image.pixelColor(badgeCentre).name().toStdString();
    palette.setColor(QPalette::Link, QColor(0, 122, 255));
    window.setPalette(palette);
    image = window.grab().toImage();
    EXPECT_TRUE(near(image.pixelColor(badgeCentre), QColor(0, 122, 255)));

    // The precision slider took the window's width and stands at its value.
    EXPECT_EQ(precision->width(), window.width() - 2 * column->contentsMargins().left());
    EXPECT_NEAR(precision->valueOfPosition(), 0.0f, 0.05f);
    std::vector<std::string> events;
    QObject::connect(precision, &PrecisionLevelSlider::editingDidBegin, [&] { events.push_back("begin"); });
    QObject::connect(precision, &PrecisionLevelSlider::valueChanged, [&](float) {
        if (events.empty() || events.back() != "changed")
            events.push_back("changed");
    });
    QObject::connect(precision, &PrecisionLevelSlider::editingDidEnd, [&] { events.push_back("end"); });
    KineticScrollView* strip = precision->scrollView();
    QScroller* scroller = strip->scroller();
    const QPointF from = strip->contentOffset();
    scroller->handleInput(QScroller::InputPress, QPointF(400, 25), 0);
    for (int step = 1; step <= 6; ++step) {
        scroller->handleInput(QScroller::InputMove, QPointF(400 - 20 * step, 25), 40 * step);
        if (strip->isDragging()) {
            // The frame the scroller's own timer would deliver.
            QScrollEvent frame(from + QPointF(20 * step, 0), QPointF(), QScrollEvent::ScrollUpdated);
            QCoreApplication::sendEvent(strip, &frame);
        }
    }
    scroller->handleInput(QScroller::InputRelease, QPointF(280, 25), 2000);
    if (strip->isDecelerating())
        scroller->stop();
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "changed", "end"}));
    EXPECT_GT(precision->value(), 0.0f);

    // The horizontal slider: a real drag to its left end gives one haptic.
    TrackHiddenSlider* slider = horizontal->slider;
    slider->setValue(60); // set in code: silent
    EXPECT_EQ(horizontal->feedbackGenerator->selectionCount(), 0);
    const QPoint thumb = slider->thumbRect().center();
    QTest::mousePress(slider, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(slider, QPoint(-30, thumb.y()));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(-30, thumb.y()));
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(horizontal->feedbackGenerator->selectionCount(), 1);
    EXPECT_DOUBLE_EQ(horizontal->indicatorFrame().right(),
                     QRectF(slider->thumbRect()).translated(slider->pos()).center().x());

    // The shimmer moves with the dispatch clock while the window is shown.
    const QRect shimmerRim(shimmer->mapTo(&window, QPoint(0, 0)), QSize(100, 2));
    const QImage before = window.grab(shimmerRim).toImage();
    clock().advance(0.7);
    EXPECT_NE(window.grab(shimmerRim).toImage(), before);

    ViewHelpers::removeBlurLoader(panel);
}

} // namespace
