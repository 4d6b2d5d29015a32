// The short cuts of a stroke's commit against the long way round: strokes
// composed from only the patch they reach against the whole stroke picture
// blurred and blended, the mask cut out pixel by pixel against QPainter's
// DestinationOut, and an element's commit that starts from its last render
// against a render from scratch, on fixtures at the picture's edges, on a
// flipped element, with hard and soft edges.
#include "canvas/element/ElementViewTestSupport.h"

#include "canvas/mask/MaskComposition.h"
#include "canvas/mask/PDLDrawView.h"

#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

// Equal pixels, or a message with how many differ and by how much.
testing::AssertionResult samePixels(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << ", expected "
                                           << expected.width() << "x" << expected.height();
    const QImage a = actual.convertToFormat(kFormat), e = expected.convertToFormat(kFormat);
    int differing = 0, largest = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* re = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (ra[x] == re[x])
                continue;
            if (differing++ == 0)
                first = QPoint(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(int((ra[x] >> shift) & 0xff) - int((re[x] >> shift) & 0xff)));
        }
    }
    if (differing == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << differing << " pixels differ, by up to " << largest << ", first at ("
                                       << first.x() << ", " << first.y() << ")";
}

// Premultiplied pixels of random colour and alpha, with runs of fully
// transparent and fully opaque ones.
QImage randomPicture(QSize size, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(size, kFormat);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int band = (x / 5 + y) % 4;
            const int a = band == 0 ? 0 : band == 1 ? 255 : int(random.bounded(256));
            const auto c = [&] { return a ? int(random.bounded(a + 1)) : 0; };
            row[x] = qRgba(c(), c(), c(), a);
        }
    }
    return image;
}

// ---- composition from the painted patch ---------------------------------------------------

QPainterPath curve(QPointF from, QPointF via, QPointF to)
{
    QPainterPath path(from);
    path.quadTo(via, to);
    return path;
}

PDLDrawView::Line line(QPainterPath path, double width, QColor colour = Qt::red, double opacity = 1,
                       BlendModeDraw mode = BlendModeDraw::normal)
{
    return PDLDrawView::Line{std::move(path), Brush(colour, width, opacity, 1, mode)};
}

// The long way: every line drawn into the whole picture, the whole picture
// blurred, then blended over its full extent.
QImage composedWhole(const PDLDrawView& view, const QImage& old, bool erase, float radius, QSize pixels)
{
    QImage strokes = view.strokePicture(pixels);
    if (radius > 0) {
        cv::Mat all(strokes.height(), strokes.width(), CV_8UC4, strokes.bits(), size_t(strokes.bytesPerLine()));
        const int half = std::max(1, int(std::ceil(3.0 * double(radius))));
        cv::GaussianBlur(all, all, cv::Size(2 * half + 1, 2 * half + 1), double(radius), double(radius),
                         cv::BORDER_CONSTANT);
    }
    return mask_composition::combine(old, strokes, erase);
}

struct PatchCase {
    const char* name;
    QList<PDLDrawView::Line> lines;
    QSize pixels;  // the stroke picture (the view is 100 x 80 points)
    QSize oldMask; // the old mask's size
    float radius;
    bool erase;
};

TEST(StrokePatchTest, ComposingThePaintedPatchGivesTheWholePicturesPixels)
{
    const QSize same(100, 80);
    const PatchCase cases[] = {
        {"middle, soft", {line(curve({30, 40}, {50, 20}, {70, 45}), 10)}, same, same, 3.f, true},
        {"over the top and left edges", {line(curve({-5, 2}, {10, -4}, {40, 3}), 12)}, same, same, 2.f, true},
        {"past the right and bottom edges, restore", {line(curve({80, 70}, {100, 75}, {120, 95}), 9)}, same, same,
         2.5f, false},
        {"scaled up, hard edge", {line(curve({10, 10}, {50, 70}, {95, 20}), 7)}, QSize(173, 139), same, 0.f, true},
        {"scaled down, half opacity", {line(curve({5, 60}, {40, 40}, {90, 70}), 15, Qt::red, 0.5)}, QSize(50, 40),
         same, 1.5f, true},
        {"cyan restore strokes", {line(curve({20, 20}, {60, 30}, {80, 60}), 11, Qt::cyan)}, same, same, 2.f, false},
        {"two strokes and a clear one across",
         {line(curve({10, 30}, {50, 35}, {90, 30}), 8), line(curve({10, 50}, {50, 55}, {90, 50}), 8),
          line(curve({50, 5}, {52, 40}, {50, 75}), 14, Qt::red, 1, BlendModeDraw::clear)},
         same, same, 1.f, true},
        {"a dot", {line(curve({33, 33}, {33, 33}, {33, 33}), 9)}, same, same, 2.f, true},
        {"a hairline", {line(curve({5, 5}, {50, 9}, {95, 75}), 0)}, same, same, 1.f, true},
        {"a smaller old mask", {line(curve({20, 60}, {60, 10}, {95, 40}), 10)}, QSize(150, 120), QSize(60, 50), 2.f,
         true},
        {"a larger old mask", {line(curve({20, 60}, {60, 10}, {95, 40}), 10)}, same, QSize(130, 95), 2.f, false},
        {"no lines", {}, same, same, 3.f, true},
        {"an empty line", {line(QPainterPath(), 10)}, same, same, 3.f, true},
    };
    quint32 seed = 11;
    for (const PatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        PDLDrawView view(QRectF(0, 0, 100, 80));
        view.lines = c.lines;
        const QImage old = randomPicture(c.oldMask, seed++);
        const QImage expected = composedWhole(view, old, c.erase, c.radius, c.pixels);
        const QImage composed =
            view.composeMaskFromStrokes(old, c.erase, c.radius, c.pixels.width(), c.pixels.height());
        EXPECT_TRUE(samePixels(composed, expected));
    }
}

// A stroke picture of one colour whose components are each none or full is
// blurred through its alpha alone; any other is blurred as it is. Both must
// give OpenCV's blur of all four channels.
TEST(StrokePatchTest, BlurringOneColourThroughItsAlphaEqualsBlurringEveryChannel)
{
    struct Case {
        const char* name;
        QRgb colour;   // at full alpha
        bool oneOther; // one pixel of another colour among them
    };
    const Case cases[] = {
        {"red", qRgb(255, 0, 0), false},     {"cyan", qRgb(0, 255, 255), false}, {"white", qRgb(255, 255, 255), false},
        {"black", qRgb(0, 0, 0), false},     {"red and one green", qRgb(255, 0, 0), true},
        {"a half component", qRgb(128, 0, 0), false},
    };
    QRandomGenerator random(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage strokes(90, 70, kFormat);
        strokes.fill(Qt::transparent);
        for (int y = 10; y < 60; ++y)
            for (int x = 0; x < 40 + y % 7; ++x) {
                const quint32 a = random.bounded(256u);
                auto part = [&](int shift) { return (((c.colour >> shift) & 0xffu) * a + 127) / 255; };
                strokes.setPixel(x, y, qRgba(int(part(16)), int(part(8)), int(part(0)), int(a)));
            }
        if (c.oneOther)
            strokes.setPixel(20, 30, qRgba(0, 90, 0, 200));
        QImage expected = strokes.copy();
        cv::Mat all(expected.height(), expected.width(), CV_8UC4, expected.bits(), size_t(expected.bytesPerLine()));
        cv::GaussianBlur(all, all, cv::Size(13, 13), 2.0, 2.0, cv::BORDER_CONSTANT);
        EXPECT_TRUE(samePixels(mask_composition::blurStrokes(strokes, 2.f), expected));
    }
}

// ---- the mask cut out of the picture ----------------------------------------------------------

QImage painterCutOut(const QImage& picture, const QImage& mask, bool mirrored)
{
    QImage result = picture.copy();
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    if (mirrored) {
        painter.translate(result.width(), 0);
        painter.scale(-1, 1);
    }
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(result.size())), mask);
    painter.end();
    return result;
}

// The largest difference of any component.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(int((a.pixel(x, y) >> shift) & 0xff) -
                                                     int((b.pixel(x, y) >> shift) & 0xff)));
    return largest;
}

// Straight, the cut-out is the painter's DestinationOut bit for bit.
// Mirrored, each pixel meets the mask pixel mirrored onto it: the mask
// mirrored first, then cut out straight. (The painter's own mirrored draw
// samples the mask through its smooth transform and lands within two
// levels of that.)
TEST(StrokePatchTest, CuttingTheMaskOutPixelByPixelMatchesThePainter)
{
    const QSize sizes[] = {QSize(1, 1), QSize(7, 5), QSize(64, 33), QSize(251, 3)};
    quint32 seed = 40;
    for (const QSize size : sizes) {
        for (const bool mirrored : {false, true}) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << (mirrored ? " mirrored" : ""));
            const QImage picture = randomPicture(size, seed++);
            const QImage mask = randomPicture(size, seed++);
            const QImage cut = mask_composition::cutOut(picture, mask, mirrored);
            EXPECT_TRUE(samePixels(cut, painterCutOut(picture, mirrored ? mask.mirrored(true, false) : mask, false)));
            EXPECT_LE(largestDifference(cut, painterCutOut(picture, mask, mirrored)), 2);
        }
    }
    EXPECT_TRUE(mask_composition::cutOut(randomPicture(QSize(8, 8), 1), randomPicture(QSize(8, 9), 2), false).isNull())
        << "a mask of another size is left to the painter, which scales it";
}

// ---- the element's commit ---------------------------------------------------------------------

class StrokeCommitTest : public element_test::ElementTest {
protected:
    static QImage gradient(QSize size, int shift)
    {
        QImage image(size, kFormat);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int a = 255 - (y * 3 + shift) % 128;
                image.setPixel(x, y, qRgba((x * 4 + shift) % (a + 1), (y * 5) % (a + 1), (x + y) % (a + 1), a));
            }
        return image;
    }

    // A stroke from `from` to `to` in the picture's pixels.
    static void paint(ElementView& element, QPointF from, QPointF to)
    {
        PDLDrawView* draw = element.drawView;
        const QSizeF picture = element.contentView->image().deviceIndependentSize();
        const QSizeF size = draw->bounds().size();
        auto at = [&](QPointF p) {
            return QPointF(p.x() / picture.width() * size.width(), p.y() / picture.height() * size.height());
        };
        QPointF previous = at(from);
        draw->touchesBegan(PDLTouch{PDLTouch::Type::direct, previous, previous});
        for (int i = 1; i <= 12; ++i) {
            const QPointF p = at(from + (to - from) * (i / 12.0));
            draw->touchesMoved(PDLTouch{PDLTouch::Type::direct, p, previous});
            previous = p;
        }
        draw->touchesEnded(PDLTouch{PDLTouch::Type::direct, previous, previous});
    }
};

// Each commit's picture must be the one a render from scratch gives with
// the mask it left, also when the properties, the source picture or the
// flip changed since the last render.
TEST_F(StrokeCommitTest, ACommitShowsWhatARenderFromScratchShows)
{
    struct Step {
        const char* name;
        QPointF from, to;
        bool erase;
        float softness;
        float brightness;  // set on the element without rendering it
        bool flip = false;
        bool newSource = false;
    };
    const Step steps[] = {
        {"a first soft stroke", {10, 30}, {60, 35}, true, 0.3f, 0.1f},
        {"a restore across it", {30, 5}, {35, 55}, false, 0.3f, 0.1f},
        {"over the left and top edges, hard", {-4, -3}, {30, 2}, true, 0.f, 0.1f},
        {"after the brightness changed", {70, 50}, {89, 59}, true, 0.2f, 0.4f},
        {"on the element flipped", {5, 45}, {40, 45}, true, 0.f, 0.4f, true},
        {"after the source picture changed", {50, 10}, {80, 20}, true, 0.1f, 0.4f, false, true},
    };
    auto element = std::make_unique<ElementView>(new CanvasImageView(gradient(QSize(90, 60), 0)),
                                                 element_test::plainType);
    element->ep->brightness = 0.1f;
    element->initElementState();
    element->setShowEditingHandlers(true);
    element->applyFilters();
    element->setMaskEditMode(true);
    element->setMaskSize(0.4f);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        element->ep->brightness = s.brightness;
        if (s.flip)
            element->handleFlipGesture();
        if (s.newSource)
            element->originalImage = gradient(QSize(90, 60), 77);
        element->maskEraseMode = s.erase;
        element->maskSoftness = s.softness;
        paint(*element, s.from, s.to);
        ASSERT_TRUE(element->hasMask);
        const QImage committed = element->contentView->image();
        element->applyFilters();
        EXPECT_TRUE(samePixels(committed, element->contentView->image()));
    }
}

} // namespace
