// An element's render pass: the picture from the unprocessed picture and the
// element's properties (through the shared element render context), its
// opacity, the mask cut out of it, then the reflection and shadow pictures
// made from the masked result. A lens flare is not rendered: the pass sets
// the alpha of its pieces. The blend mode picks the layer's compositing
// filter.
#include "canvas/element/ElementView.h"

#include "canvas/element/ElementRendering.h"
#include "canvas/mask/MaskComposition.h"
#include "canvas/view/CanvasImageView.h"
#include "canvas/view/CompositingFilterStrings.h"
#include "model/OEElementProperties.h"
#include "platform/resources/Resources.h"
#include "render/kernels/ElementColorFilter.h"

#include <QPainter>

#include <limits>

namespace {

QImage cutOutScaled(const QImage& picture, const QImage& mask, bool mirrored)
{
    QImage result = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QSizeF size = result.deviceIndependentSize();
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    if (mirrored) {
        // The shown picture is mirrored by the content view's transform; its
        // pixels are not, so the mask is mirrored to meet them.
        painter.translate(size.width(), 0);
        painter.scale(-1, 1);
    }
    painter.drawImage(QRectF(QPointF(0, 0), size), mask);
    painter.end();
    return result;
}

} // namespace

void ElementView::applyFilters()
{
    if (originalImage.isNull())
        return;
    if (ep->groupID == 2) {
        applyFlareOpacity();
        return;
    }
    if (!contentView)
        return;
    const QImage picture = ElementRendering::renderPicture(originalImage, *ep, *colorFilter_);
    if (!picture.isNull()) {
        contentView->setImage(picture);
        keepUnmaskedPicture(picture);
    }
    finishRender();
}

void ElementView::finishRender()
{
    contentView->setAlpha(ep->opacity);
    applyMask();
    renderReflection();
    renderShadow();
}

void ElementView::keepUnmaskedPicture(const QImage& picture)
{
    // Kept only while the mask is being painted, so idle elements do not
    // hold their picture twice.
    if (!editMaskMode) {
        unmaskedPicture_ = QImage();
        unmaskedEp_.reset();
        return;
    }
    unmaskedPicture_ = picture;
    unmaskedEp_ = std::make_unique<OEElementProperties>(*ep);
    unmaskedSourceKey_ = originalImage.cacheKey();
}

bool ElementView::reuseUnmaskedPicture()
{
    // The render is a pure function of the source picture and `ep`: when
    // neither changed, it would give this picture again.
    if (!contentView || ep->groupID == 2 || unmaskedPicture_.isNull() || !unmaskedEp_ || originalImage.isNull() ||
        originalImage.cacheKey() != unmaskedSourceKey_ || !(*unmaskedEp_ == *ep))
        return false;
    contentView->setImage(unmaskedPicture_);
    finishRender();
    return true;
}

void ElementView::applyBlendMode(qint64 number)
{
    ep->blendMode = number;
    // A number outside the int range has no filter of its own: it draws normally.
    const bool inRange = number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
    setCompositingFilter(compositing::filterNameForBlendMode(inRange ? int(number) : 0));
}

void ElementView::contentCIImage()
{
    if (contentView)
        originalImage = contentView->image();
}

void ElementView::renderReflection()
{
    if (!reflectionView || !contentView)
        return;
    const QImage reflection = ElementRendering::renderReflection(contentView->image(), *ep);
    if (!reflection.isNull())
        reflectionView->setImage(reflection);
}

void ElementView::renderShadow()
{
    if (!shadowView || !contentView)
        return;
    const QImage shadow = ElementRendering::renderShadow(contentView->image(), *ep);
    if (!shadow.isNull())
        shadowView->setImage(shadow);
}

void ElementView::applyMask()
{
    if (!hasMask)
        return;
    const QImage mask = elementMaskView ? elementMaskView->image() : QImage();
    const QImage picture = contentView ? contentView->image() : QImage();
    if (!mask.isNull() && !picture.isNull()) {
        // The picture is kept where the mask is transparent: picture × (1 − mask
        // alpha). A mask of the picture's size (as painting keeps it) is cut
        // out pixel for pixel, another one scaled onto the picture.
        QImage result = mask_composition::cutOut(picture, mask, isFlipped);
        if (result.isNull())
            result = cutOutScaled(picture, mask, isFlipped);
        contentView->setImage(result);
    }
    if (elementMaskView)
        elementMaskView->setHidden(true);
}
