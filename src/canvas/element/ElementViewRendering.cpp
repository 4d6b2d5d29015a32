// An element's render pass: the picture from the unprocessed picture and the
// element's properties (through the shared element render context), its
// opacity, the mask cut out of it, then the reflection and shadow pictures
// made from the masked result. A lens flare is not rendered: the pass sets
// the alpha of its pieces. The blend mode picks the layer's compositing
// filter.
#include "canvas/element/ElementView.h"

#include "canvas/element/ElementRendering.h"
#include "canvas/view/CanvasImageView.h"
#include "canvas/view/CompositingFilterStrings.h"
#include "model/OEElementProperties.h"
#include "platform/resources/Resources.h"
#include "render/kernels/ElementColorFilter.h"

#include <QPainter>

#include <limits>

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
    if (!picture.isNull())
        contentView->setImage(picture);
    contentView->setAlpha(ep->opacity);
    applyMask();
    renderReflection();
    renderShadow();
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
        // The picture is kept where the mask is transparent: picture × (1 − mask alpha).
        QImage result = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QSizeF size = result.deviceIndependentSize();
        QPainter painter(&result);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        if (isFlipped) {
            // The shown picture is mirrored by the content view's transform;
            // its pixels are not, so the mask is mirrored to meet them.
            painter.translate(size.width(), 0);
            painter.scale(-1, 1);
        }
        painter.drawImage(QRectF(QPointF(0, 0), size), mask);
        painter.end();
        contentView->setImage(result);
    }
    if (elementMaskView)
        elementMaskView->setHidden(true);
}
