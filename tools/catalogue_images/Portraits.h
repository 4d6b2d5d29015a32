// Pictures for the demo portraits and the import placeholders of the edit
// screens. Like the other painters they are pure functions of their
// arguments, so every build writes the same bytes.
#pragma once

#include <QImage>
#include <QString>

namespace painters {

// A studio portrait: one figure, head to feet, in clothes of a colour far
// from the backdrop's, standing centred before a plain, softly lit studio
// sweep. The figure keeps clear of the picture's edges, so a person
// segmenter that starts from the middle of the picture, or from a face,
// finds all of it.
// `look` picks the backdrop and clothes (taken modulo `portraitLooks`):
// 0 teal and red, 1 linen and navy, 2 deep blue and mustard, 3 sage and
// plum, 4 maroon and white, 5 grey and orange. The seed picks skin, hair and
// the figure's place.
inline constexpr int portraitLooks = 6;
QImage portrait(int width, int height, int look, quint32 seed);

// The placeholder an edit screen shows before a picture is imported: a dark
// card with a dashed frame, a picture glyph and a short hint. `drop` adds that
// a picture can also be dropped onto it; `caption`, when given, is the hint.
QImage importPlaceholder(int width, int height, bool drop, const QString& caption = QString());

} // namespace painters
