// A test canvas built from the real classes as the editor wires them: a sky
// as the base photo, a selected element with its outline, handles, shadow
// and reflection, a lens flare whose pieces blend in screen mode, and a
// masked element. The grab is saved as a PNG under the build tree (for a
// reviewer) and its pixels are checked against what each part must show.
// Runs on the offscreen platform and, when an X server is at hand (Xvfb),
// on it.
#include "canvas/element/ElementHandleView.h"
#include "canvas/element/ElementView.h"
#include "canvas/flare/FlareImageView.h"
#include "canvas/flare/FlarePresetBuilder.h"
#include "canvas/flare/FlarePresetTarget.h"
#include "canvas/flare/FlareRandom.h"
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "model/ElementStore.h"
#include "model/OEElementProperties.h"
#include "model/SessionManager.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 birdType = 1;   // casts a shadow
constexpr qint64 rockType = 2;   // no shadow
constexpr qint64 flareType = 3;  // a lens flare

// A clear sky: deep blue at the top, pale towards the horizon.
QColor skyColour(int y, int height)
{
    const double t = double(y) / std::max(1, height - 1);
    return QColor(int(40 + 110 * t), int(90 + 100 * t), int(170 + 60 * t));
}

QImage sky(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        const QRgb colour = skyColour(y, height).rgb();
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line, line + width, colour);
    }
    return image;
}

QImage solid(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// An opaque ellipse filling the picture, clear around it: a cut-out.
QImage ellipse(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, width, height));
    return image;
}

// Opaque over the left half: the element's left half is masked away.
QImage leftHalfMask(int width, int height)
{
    QImage mask(width, height, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    painter.fillRect(QRect(0, 0, width / 2, height), Qt::white);
    return mask;
}

int brightness(QRgb pixel)
{
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Pixels of `region` (viewport points) that differ between two grabs.
int changedPixels(const QImage& a, const QImage& b, const QRect& region)
{
    int changed = 0;
    const QRect area = region.intersected(a.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            changed += !near(a.pixel(x, y), b.pixel(x, y), 2);
    }
    return changed;
}

// The element's side of the flare builder: what a lens-flare element's four
// adders do, on a real lens-flare ElementView.
class FlareElementTarget : public FlarePresetTarget {
public:
    explicit FlareElementTarget(ElementView* element) : element_(element) {}

    void addFlareBaseImage(const QString& name, double width, double height) override
    {
        auto* base = new CanvasImageView(FlareImageView::assetImage(name));
        base->setFrame(QRectF(0, 0, width, height));
        base->setContentMode(CanvasImageView::ContentMode::scaleAspectFit);
        base->setCenter(element_->bounds().center());
        base->setCompositingFilter(QStringLiteral("screenBlendMode"));
        element_->contentView = base;
        element_->addSubview(base);
        element_->originalImage = base->image();
    }
    void addFlareCenterPiece(const QString& name, double width, double height) override
    {
        appendFlarePiece(flarePieces::centerPiece(name, width, height, element_->contentView->center()));
    }
    QPointF flareBaseCenter() const override { return element_->contentView->center(); }
    void addFlarePiece(const QString& name, double depth, double opacity, double factor) override
    {
        appendFlarePiece(
            flarePieces::edgePiece(name, depth, opacity, factor, element_->parentSize, element_->parentCenter));
    }
    void addFlarePieceAlt(const QString& name, double depth, double factor) override
    {
        appendFlarePiece(
            flarePieces::brightnessPiece(name, depth, factor, element_->parentSize, element_->parentCenter));
    }
    void appendFlarePiece(FlareImageView* piece) override
    {
        element_->flareElementViews.append(piece);
        element_->addSubview(piece);
    }

    // Places the flare's light at `point` and lays its pieces out for it.
    void placeLight(const QPointF& point)
    {
        element_->centerElement(point);
        const QPointF d = element_->center() - element_->parentCenter * 0.5;
        for (FlareImageView* piece : element_->flareElementViews) {
            piece->parentSize = element_->parentSize;
            piece->layoutPiece(d.x(), d.y(), element_->bounds().width() * 0.5);
            piece->applyElementRender(element_->ep->opacity, element_->ep->brightness);
        }
    }

private:
    ElementView* element_;
};

class CanvasGrab : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        OELoadManager::resetShared();
        ElementStore::resetShared();
        SessionManager::resetShared();
        QList<std::shared_ptr<OEElementType>> types;
        for (qint64 id : {birdType, rockType, flareType}) {
            auto type = std::make_shared<OEElementType>();
            type->elementID = id;
            type->hasShadow = id == birdType;
            type->category = QStringLiteral("Birds");
            types << type;
        }
        OELoadManager::shared().elementTypes = types;
    }
    void TearDown() override
    {
        ElementStore::resetShared();
        SessionManager::resetShared();
        OELoadManager::resetShared();
    }

    QImage grab(CanvasHost& host)
    {
        return host.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(CanvasGrab, ASkyASelectedElementAFlareAndAMaskedElement)
{
    const QSize size(800, 500);
    CanvasHost host;
    host.setBackgroundBrush(Qt::black);
    host.resize(size);
    host.show();

    // The base photo fills the canvas.
    auto* imageView = new CanvasImageView(sky(size.width(), size.height()));
    host.rootView()->addSubview(imageView);

    // The selected element: a bird-coloured picture with shadow and reflection.
    auto* element = new ElementView(new CanvasImageView(ellipse(160, 100, QColor(220, 120, 40))), birdType);
    element->ep->shadowOpacity = 0.7f;
    element->ep->reflectionOpacity = 0.8f;
    imageView->addSubview(element);
    element->setCenter(QPointF(220, 180));
    element->setShadow(true);
    element->setReflection(true);
    element->hasReflection = true;
    element->applyFilters();
    element->setShowEditingHandlers(true);

    // The masked element: its left half is cut away, the sky shows there.
    auto* masked = new ElementView(new CanvasImageView(solid(160, 100, QColor(40, 160, 60))), rockType);
    imageView->addSubview(masked);
    masked->setCenter(QPointF(600, 380));
    masked->hasMask = true;
    masked->elementMaskView->setImage(leftHalfMask(160, 100));
    masked->applyFilters();
    masked->setShowEditingHandlers(false);

    // The lens flare: the default preset, laid out for its light source.
    auto* flare = new ElementView(flareType);
    flare->parentSize = QSizeF(size.width() * 2, size.height() * 2);
    flare->parentCenter = QPointF(size.width(), size.height());
    imageView->addSubview(flare);
    FlareElementTarget flareTarget(flare);
    FlareRandom random(1);
    ASSERT_TRUE(flares::buildFlarePreset(flareTarget, QStringLiteral("ORVINE1"), random));
    flare->ep->brightness = 0.5f;
    flareTarget.placeLight(QPointF(620, 110));
    flare->applyFilters();
    flare->setShowEditingHandlers(false);
    ASSERT_FALSE(flare->flareElementViews.isEmpty());

    const QImage shot = grab(host);
    ASSERT_EQ(shot.size(), size);
    const QString folder = QStringLiteral(VISTALOOM_GRAB_DIR);
    QDir().mkpath(folder);
    const QString platform = QGuiApplication::platformName();
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/canvas_grab_%1.png").arg(platform)));
    // An export of the canvas at twice the size, through the same scene.
    const QImage export2x = imageView->snapshotImageInset(2.0, false, imageView->bounds());
    ASSERT_TRUE(export2x.save(folder + QStringLiteral("/canvas_export_2x_%1.png").arg(platform)));

    // The viewport pixel a point lies in.
    auto viewport = [&](CanvasView* view, const QPointF& point) {
        const QPointF p = view->convertPointTo(point, nullptr);
        return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
    };

    // The export shows what the screen shows.
    const QImage export1x = imageView->snapshotImageInset(1.0, false, imageView->bounds());
    int differing = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            differing += !near(export1x.pixel(x, y), shot.pixel(x, y), 1);
    EXPECT_EQ(differing, 0);

    // The sky where nothing lies on it.
    EXPECT_TRUE(near(shot.pixel(400, 480), skyColour(480, size.height()).rgb(), 1));

    // The flare only brightens (screen blending), strongly around its light
    // source.
    flare->setHidden(true);
    const QImage noFlare = grab(host);
    const QPoint light = viewport(flare, flare->bounds().center());
    EXPECT_GT(brightness(shot.pixel(light)), brightness(noFlare.pixel(light)) + 60);
    int darker = 0;
    int brighter = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb with = shot.pixel(x, y);
            const QRgb without = noFlare.pixel(x, y);
            darker += qRed(with) < qRed(without) - 1 || qGreen(with) < qGreen(without) - 1 ||
                      qBlue(with) < qBlue(without) - 1;
            brighter += brightness(with) > brightness(without) + 30;
        }
    EXPECT_EQ(darker, 0);
    EXPECT_GT(brighter, 2000);

    // The masked half shows the sky, the other half the picture.
    const QRectF maskedPicture = masked->contentView->frame();
    const QPoint hiddenPoint = viewport(masked, maskedPicture.center() - QPointF(maskedPicture.width() / 4, 0));
    const QPoint shownPoint = viewport(masked, maskedPicture.center() + QPointF(maskedPicture.width() / 4, 0));
    EXPECT_TRUE(near(noFlare.pixel(hiddenPoint), skyColour(hiddenPoint.y(), size.height()).rgb(), 2));
    EXPECT_TRUE(near(noFlare.pixel(shownPoint), qRgb(40, 160, 60), 2));

    // The selected element: picture, cyan outline, and handles that go when
    // it is deselected.
    const QRectF picture = element->contentView->frame();
    EXPECT_TRUE(near(noFlare.pixel(viewport(element, picture.center())), qRgb(220, 120, 40), 2));
    const QPoint outline = viewport(element, QPointF(picture.center().x(), picture.top() + 0.5));
    EXPECT_EQ(noFlare.pixel(outline), qRgb(0, 255, 255));
    element->setShowEditingHandlers(false);
    const QImage unselected = grab(host);
    EXPECT_NE(unselected.pixel(outline), qRgb(0, 255, 255));
    for (ElementHandler handler : {ElementHandler::close, ElementHandler::rotate, ElementHandler::flip}) {
        ElementHandleView* handle = element->handleView(handler);
        ASSERT_NE(handle, nullptr);
        const QRect area = element->convertRectTo(handle->frame(), nullptr).toAlignedRect();
        EXPECT_GT(changedPixels(noFlare, unselected, area), area.width() * area.height() / 8)
            << "handle " << int(handler);
    }

    // Shadow and reflection lie below the picture: hiding them changes the grab there.
    const QRect below = element->convertRectTo(QRectF(picture.left(), picture.bottom() + 2, picture.width(), 40),
                                               nullptr)
                            .toAlignedRect();
    element->reflectionView->setHidden(true);
    const QImage noReflection = grab(host);
    EXPECT_GT(changedPixels(unselected, noReflection, below), below.width() * below.height() / 4);
    element->shadowView->setHidden(true);
    const QImage noShadow = grab(host);
    const QRect aroundBelow = below.adjusted(-60, 0, 60, 40);
    EXPECT_GT(changedPixels(noReflection, noShadow, aroundBelow), 100);
}

} // namespace
