// The pictures of a canvas element: its content picture rendered from the
// unprocessed picture and its element properties (colour, temperature and
// tint, zoom blur, motion or disc blur, vibrance, clarity, in that fixed
// order), and the reflection and shadow pictures made from the content
// picture. Each is planned as a kernel recipe first (which stages run, with
// which arguments; tests read it through preparePlan) and then drawn by one
// render context shared by every element view, so float buffers are kept
// once for the whole canvas rather than once per element.
//
// A stage whose value is 0 is left out; the blurs and clarity also skip
// negative values; temperature, tint and vibrance run for a value that is
// not a number. Numbers that are not finite reach the kernels as the
// field's default, so a damaged project file never spreads NaN into pixels.
#pragma once

#include <QImage>

class ElementColorFilter;
class KernelImage;
class KernelRegistry;
class RenderContext;
struct OEElementProperties;

namespace ElementRendering {

// The content picture's recipe from `source`. The colour filter is the
// element view's own: its input image becomes `source` and its record `ep`.
// Every other stage's kernel comes from `library`. The recipe keeps the
// source's extent, whatever the blurs spread beyond it. Null for a null source.
KernelImage pictureRecipe(const KernelImage& source, const OEElementProperties& ep, ElementColorFilter& colorFilter,
                          const KernelRegistry& library);
// The reflection and shadow recipes of a content picture (null for a null one).
KernelImage reflectionRecipe(const KernelImage& content, const OEElementProperties& ep,
                             const KernelRegistry& library);
KernelImage shadowRecipe(const KernelImage& content, const OEElementProperties& ep, const KernelRegistry& library);

// The rendered content picture, ARGB32 premultiplied, the size of
// `originalImage`; a null image when there is no picture or a stage yields
// nothing (the element then keeps its previous picture).
QImage renderPicture(const QImage& originalImage, const OEElementProperties& ep, ElementColorFilter& colorFilter);
// The reflection and shadow pictures of `content`, the size of `content`;
// null when there is no content or the filter yields nothing.
QImage renderReflection(const QImage& content, const OEElementProperties& ep);
QImage renderShadow(const QImage& content, const OEElementProperties& ep);

// Draws a recipe with the shared element context; null for a null recipe.
QImage render(const KernelImage& recipe);
// The one render context of every element view, made on first use. Used
// on the main thread only.
RenderContext& context();

} // namespace ElementRendering
