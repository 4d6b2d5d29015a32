// The view side of an element's render pass: the picture keeps its size,
// the content view takes the opacity, the mask is cut out of the picture
// (mirrored for a flipped element) before the reflection and shadow are made
// from it.
#include "ElementViewTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace element_test;

namespace {

// A mask whose left half is opaque: it hides the left half of the picture.
QImage leftHalfMask(int width, int height)
{
    QImage mask(width, height, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            mask.setPixelColor(x, y, Qt::white);
    return mask;
}

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

} // namespace

TEST_F(ElementTest, renderPassKeepsThePictureSizeAndSetsTheOpacity)
{
    struct Row {
        const char* name;
        float blur;
        float zoomBlur;
        float clarity;
        bool skyLayer;
    };
    const Row rows[] = {
        {"defaults", 0, 0, 0, false},
        {"disc blur", 0.5f, 0, 0, false},
        {"motion blur of a sky", 0.5f, 0, 0, true},
        {"zoom blur and clarity", 0, 0.25f, 1, false},
    };
    for (const Row& row : rows) {
        std::unique_ptr<ElementView> view(makeElement(shadowType, 64, 32));
        view->ep->blur = row.blur;
        view->ep->zoomBlur = row.zoomBlur;
        view->ep->clarity = row.clarity;
        view->ep->skyLayer = row.skyLayer;
        view->ep->opacity = 0.4f;
        view->applyFilters();
        view->applyFilters();
        EXPECT_EQ(view->contentView->image().size(), QSize(64, 32)) << row.name;
        EXPECT_NEAR(view->contentView->alpha(), 0.4, 1e-6) << row.name;
        EXPECT_EQ(view->originalImage.size(), QSize(64, 32)) << row.name;
    }
}

TEST_F(ElementTest, maskIsCutOutMirroredForAFlippedElement)
{
    for (bool flipped : {false, true}) {
        std::unique_ptr<ElementView> view(makeElement(shadowType, 8, 4));
        view->setReflection(true);
        view->setShadow(true);
        view->isFlipped = flipped;
        // A crisp reflection, so that the hidden half stays clear in it.
        view->ep->reflectionBlur = 0;
        view->ep->reflectionNoise = 0;
        view->elementMaskView->setImage(leftHalfMask(8, 4));

        // Without hasMask the mask does nothing.
        view->applyFilters();
        EXPECT_EQ(alphaAt(view->contentView->image(), 1, 1), 255);
        EXPECT_FALSE(view->elementMaskView->isHidden());

        view->hasMask = true;
        view->applyFilters();
        const QImage shown = view->contentView->image();
        const int hiddenX = flipped ? 6 : 1;
        const int keptX = flipped ? 1 : 6;
        EXPECT_EQ(alphaAt(shown, hiddenX, 2), 0) << flipped;
        EXPECT_EQ(alphaAt(shown, keptX, 2), 255) << flipped;
        EXPECT_TRUE(view->elementMaskView->isHidden());
        // Masking does not accumulate: the unprocessed picture is untouched.
        EXPECT_EQ(alphaAt(view->originalImage, hiddenX, 2), 255);
        // The reflection is made from the masked picture.
        const QImage reflection = view->reflectionView->image();
        ASSERT_EQ(reflection.size(), QSize(8, 4));
        EXPECT_EQ(alphaAt(reflection, hiddenX, 2), 0) << flipped;
        EXPECT_GT(alphaAt(reflection, keptX, 2), 0) << flipped;
    }
}

TEST_F(ElementTest, renderPassWithoutPictureOrPartsChangesNothing)
{
    std::unique_ptr<ElementView> view(makeElement(shadowType, 10, 10));
    view->applyFilters();
    EXPECT_EQ(view->reflectionView, nullptr);
    EXPECT_EQ(view->shadowView, nullptr);
    view->originalImage = QImage();
    view->ep->opacity = 0.2f;
    view->applyFilters();
    EXPECT_DOUBLE_EQ(view->contentView->alpha(), 1.0);
}
