// Symbol glyphs are drawn on a 24 × 24 design grid with round caps and joins;
// the painter scales the grid to the requested size, so every size is drawn
// afresh from the paths. Glyphs are painted opaque and the colour's alpha is
// applied at the end, so overlapping strokes do not darken.
#include "platform/ui/SystemSymbol.h"

#include "platform/log/Log.h"

#include <QHash>
#include <QIconEngine>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSet>
#include <QtMath>

#include <cmath>
#include <functional>

namespace platform::ui {

namespace {

constexpr qreal kGrid = 24.0;

// Widths are in grid units, so they grow with the symbol: regular, 2.0, comes out 4 pixels wide in
// a 48-pixel image. The return after the switch covers a value outside the enumeration and matches
// regular.
qreal strokeWidth(SymbolWeight weight)
{
    switch (weight) {
    case SymbolWeight::ultraLight: return 0.8;
    case SymbolWeight::thin: return 1.1;
    case SymbolWeight::light: return 1.5;
    case SymbolWeight::regular: return 2.0;
    case SymbolWeight::medium: return 2.3;
    case SymbolWeight::semibold: return 2.6;
    case SymbolWeight::bold: return 3.0;
    case SymbolWeight::heavy: return 3.4;
    case SymbolWeight::black: return 3.8;
    }
    return 2.0;
}

// A path from absolute SVG-like commands: M x y, L x y, H x, V y,
// Q cx cy x y, C c1x c1y c2x c2y x y, Z.
QPainterPath path(const char* commands)
{
    QPainterPath p;
    // A token is one letter or one number; spaces and commas merely separate. Being static, the
    // pattern is compiled once and shared by later calls.
    static const QRegularExpression tokenPattern(QStringLiteral("[A-Za-z]|-?\\d*\\.?\\d+"));
    QStringList tokens;
    for (auto it = tokenPattern.globalMatch(QString::fromLatin1(commands)); it.hasNext();)
        tokens.append(it.next().captured());
    int i = 0;
    // Reads the next token as a number and steps past it. When the tokens run out it answers 0, so
    // a command cut short still ends in a defined point.
    auto num = [&]() { return i < tokens.size() ? tokens[i++].toDouble() : 0.0; };
    // The command stays in force until another letter comes, so "L9 5 12 8" draws two lines.
    QChar command = QLatin1Char('M');
    while (i < tokens.size()) {
        const QString& token = tokens[i];
        if (token.size() == 1 && token[0].isLetter()) {
            command = token[0];
            ++i;
            // Z takes no numbers, so the loop goes straight on to the next token.
            if (command == QLatin1Char('Z')) {
                p.closeSubpath();
                continue;
            }
        }
        const QPointF cur = p.currentPosition();
        switch (command.toLatin1()) {
        // The first coordinate is read into a local because C++ does not fix the order in which
        // function arguments are evaluated; two num() calls in one argument list could swap x and
        // y. After the first point the command turns into L, so further pairs draw lines, as in
        // SVG.
        case 'M': { const qreal x = num(); p.moveTo(x, num()); command = QLatin1Char('L'); break; }
        case 'L': { const qreal x = num(); p.lineTo(x, num()); break; }
        // H and V give one coordinate; the other is kept from the current point, which was taken
        // before this command changed the path.
        case 'H': p.lineTo(num(), cur.y()); break;
        case 'V': p.lineTo(cur.x(), num()); break;
        case 'Q': {
            // Declarations separated by commas are evaluated from left to right, so the numbers
            // are read in the written order. Only the last one is left to the call itself.
            const qreal cx = num(), cy = num(), x = num();
            p.quadTo(cx, cy, x, num());
            break;
        }
        case 'C': {
            const qreal ax = num(), ay = num(), bx = num(), by = num(), x = num();
            p.cubicTo(ax, ay, bx, by, x, num());
            break;
        }
        // Steps over a number that no command claims, such as one after Z. Without the step the
        // loop would never end.
        default: ++i; break;
        }
    }
    return p;
}

QPainterPath circle(qreal cx, qreal cy, qreal r)
{
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), r, r);
    return p;
}

QPainterPath roundedRect(qreal x, qreal y, qreal w, qreal h, qreal r)
{
    QPainterPath p;
    p.addRoundedRect(QRectF(x, y, w, h), r, r);
    return p;
}

// A four-pointed sparkle centred on (cx, cy) reaching `s` in each direction.
QPainterPath sparkle(qreal cx, qreal cy, qreal s)
{
    QPainterPath p;
    p.moveTo(cx, cy - s);
    // Each side bends towards the centre, its control point, which makes the sides hollow and the
    // four tips sharp.
    p.quadTo(cx, cy, cx + s, cy);
    p.quadTo(cx, cy, cx, cy + s);
    p.quadTo(cx, cy, cx - s, cy);
    p.quadTo(cx, cy, cx, cy - s);
    p.closeSubpath();
    return p;
}

// Ten corners, 36 degrees apart, alternate between the outer and the inner radius. The first
// points straight up because the angle starts at -90 degrees, and y grows downwards, so the rest
// follow clockwise.
QPainterPath star5(qreal cx, qreal cy, qreal outer, qreal inner)
{
    QPainterPath p;
    for (int k = 0; k < 10; ++k) {
        const qreal r = (k % 2 == 0) ? outer : inner;
        const qreal a = -M_PI / 2 + k * M_PI / 5;
        const QPointF pt(cx + r * std::cos(a), cy + r * std::sin(a));
        if (k == 0)
            p.moveTo(pt);
        else
            p.lineTo(pt);
    }
    p.closeSubpath();
    return p;
}

// Merges a disc of 0.78 of the radius with eight teeth, 45 degrees apart. Each tooth reaches from
// the full radius in to half of it, so its foot lies inside the disc: for 10.5, the teeth span
// 10.5 to 5.25 and the disc ends at 8.19. The union leaves one outline, so a stroked gear shows no
// lines where teeth and disc overlap.
QPainterPath gear(qreal cx, qreal cy, qreal radius)
{
    QPainterPath body = circle(cx, cy, radius * 0.78);
    for (int k = 0; k < 8; ++k) {
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-radius * 0.17, -radius, radius * 0.34, radius * 0.5),
                             radius * 0.06, radius * 0.06);
        QTransform t;
        t.translate(cx, cy);
        t.rotate(k * 45.0);
        body = body.united(t.map(tooth));
    }
    return body.simplified();
}

// Paints glyph parts. `ink` draws in the symbol's colour, `hole` erases; inside
// a cut-out (".circle.fill") the two swap, so a glyph's own holes show colour.
class Ink {
public:
    // Only a reference to the painter is kept, so it must outlive the Ink. The width is in grid
    // units and is meant for a painter already scaled to the grid.
    Ink(QPainter& painter, qreal width)
        : p(painter), w(width)
    {
    }

    void stroke(const QPainterPath& path, qreal factor = 1.0) { paint(path, false, factor, inverted); }
    void fill(const QPainterPath& path) { paint(path, true, 1.0, inverted); }
    // Lets one outline serve both variants: solid for ".fill", stroked otherwise.
    void shape(const QPainterPath& path, bool filled) { filled ? fill(path) : stroke(path); }
    // Asks for the opposite of what the ink does at the moment: it erases normally and paints
    // while `inverted` is set.
    void hole(const QPainterPath& path) { paint(path, true, 1.0, !inverted); }
    void holeStroke(const QPainterPath& path, qreal factor = 1.0) { paint(path, false, factor, !inverted); }
    // Erases the area of a stroke a little wider than the ink would be, so a
    // line drawn next can stand apart from what lies below it.
    void gap(const QPainterPath& path, qreal factor) { holeStroke(path, factor); }

    QPainter& p;
    qreal w;
    qreal scale = 1.0;  // of the current glyph within the grid
    bool inverted = false;

private:
    void paint(const QPainterPath& path, bool filled, qreal factor, bool erase)
    {
        p.save();
        // Clear makes the covered pixels transparent whatever the brush colour, so a hole shows
        // the background of the finished image and not a painted patch. The save and restore
        // around it keep the mode from leaking into the next part.
        p.setCompositionMode(erase ? QPainter::CompositionMode_Clear
                                   : QPainter::CompositionMode_SourceOver);
        if (filled) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
        } else {
            // The painter's transform scales pens too, so dividing by the glyph's scale cancels
            // the shrinking. At scale 0.55 a width of 2 becomes a pen of about 3.64, which lands
            // on the grid as 2 again.
            QPen pen(Qt::black, w * factor / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
        }
        p.drawPath(path);
        p.restore();
    }
};

using Glyph = std::function<void(Ink&, bool filled)>;

// Couples a drawing routine with whether its `filled` argument has any meaning. Entries without a
// fill ignore the argument, and resolve refuses the ".fill" name for them.
struct GlyphEntry {
    Glyph draw;
    bool hasFill = false;  // "<name>.fill" is known
};

// Draws `glyph` into the grid rectangle (x, y, size, size).
void drawScaled(Ink& ink, const Glyph& glyph, bool filled, qreal x, qreal y, qreal size)
{
    const qreal s = size / kGrid;
    ink.p.save();
    ink.p.translate(x, y);
    ink.p.scale(s, s);
    const qreal before = ink.scale;
    // The factor is multiplied in, not assigned, so nesting works: a photo at 20/24 inside a
    // circle at 0.55 has a total scale of about 0.46, and its lines still come out at full weight.
    ink.scale *= s;
    glyph(ink, filled);
    // The old scale must return together with the painter's transform, or strokes drawn after the
    // nested glyph would come out too thick.
    ink.scale = before;
    ink.p.restore();
}

void photoGlyph(Ink& ink, bool filled)
{
    const QPainterPath frame = roundedRect(2, 4, 20, 16, 2.5);
    if (filled) {
        ink.fill(frame);
        ink.hole(circle(8, 9.5, 1.9));
        // On the solid frame the hills are an erased line. It starts 2.5 units inside the left
        // edge, so it does not cut through the rim, while the stroked variant below runs closer to
        // the frame.
        ink.holeStroke(path("M4.5 17.5 L9.5 12.5 L13 16 L16 13 L19.5 16.5"));
    } else {
        ink.stroke(frame);
        ink.fill(circle(8, 9.5, 1.9));
        ink.stroke(path("M3 18.5 L9.5 12.5 L13 16 L16 13 L21 18"));
    }
}

void docGlyph(Ink& ink, bool filled)
{
    const QPainterPath page = path("M6 3 H14 L19 8 V21 H6 Z");
    if (filled) {
        ink.fill(page);
        // The fold has to be erased here, since ink on a solid page would not show. The thinner
        // line keeps the small corner from being eaten away.
        ink.holeStroke(path("M14 3 V8 H19"), 0.8);
    } else {
        ink.stroke(page);
        ink.stroke(path("M14 3 V8 H19"));
    }
}

void folderGlyph(Ink& ink, bool filled)
{
    const QPainterPath outline = path("M2.5 5.5 Q2.5 4 4 4 H9 L11 6.5 H20 Q21.5 6.5 21.5 8 V18.5 "
                                      "Q21.5 20 20 20 H4 Q2.5 20 2.5 18.5 Z");
    if (filled) {
        ink.fill(outline);
    } else {
        ink.stroke(outline);
        // The line below the tab belongs to the outline variant; the filled folder is a plain
        // silhouette.
        ink.stroke(path("M2.5 9.5 H21.5"));
    }
}

void eyeGlyph(Ink& ink, bool filled)
{
    // A quadratic curve passes halfway between its chord and its control point. With the controls
    // at y 1 and 23 the lids therefore reach only y 6.5 and 17.5.
    const QPainterPath almond = path("M1.5 12 Q12 1 22.5 12 Q12 23 1.5 12 Z");
    if (filled) {
        ink.fill(almond);
        // The order builds the iris from outside in: the hole of radius 4.2 opens the solid shape,
        // then the pupil of 2.2 goes back in, leaving a clear ring 2 units wide.
        ink.hole(circle(12, 12, 4.2));
        ink.fill(circle(12, 12, 2.2));
    } else {
        ink.stroke(almond);
        ink.stroke(circle(12, 12, 3.4));
    }
}

void pinGlyph(Ink& ink, bool filled)
{
    const QPainterPath head = path("M8 3 H16 L15 9 L18.5 13 H5.5 L9 9 Z");
    ink.shape(head, filled);
    // The needle is a line in both variants; only the head follows `filled`.
    ink.stroke(path("M12 13 V21"));
}

void slashOver(Ink& ink)
{
    const QPainterPath slash = path("M3.5 3 L20.5 21");
    ink.gap(slash, 2.6);
    ink.stroke(slash);
}

// Fills the table of base names. The ".fill" and ".circle" forms are not entries of their own;
// resolve derives them. Within a drawing routine the order of calls matters, because a hole erases
// whatever was drawn before it and nothing drawn after.
QHash<QString, GlyphEntry> buildGlyphs()
{
    QHash<QString, GlyphEntry> g;
    // The path is parsed once, while the table is built, and the closure keeps its own copy. Such
    // a glyph has no filled variant.
    auto stroked = [](const char* commands) {
        const QPainterPath p = path(commands);
        return GlyphEntry{[p](Ink& ink, bool) { ink.stroke(p); }, false};
    };
    // For glyphs that are one closed outline, where filling it is all the ".fill" form needs.
    auto shape = [](QPainterPath p) {
        return GlyphEntry{[p](Ink& ink, bool filled) { ink.shape(p, filled); }, true};
    };

    g["checkmark"] = stroked("M4.5 12.5 L9.5 17.5 L19.5 6.5");
    g["xmark"] = stroked("M6 6 L18 18 M18 6 L6 18");
    g["plus"] = stroked("M12 4 V20 M4 12 H20");
    g["minus"] = stroked("M4 12 H20");
    g["chevron.left"] = stroked("M15.5 4 L7.5 12 L15.5 20");
    g["chevron.right"] = stroked("M8.5 4 L16.5 12 L8.5 20");
    g["chevron.up"] = stroked("M4 15.5 L12 7.5 L20 15.5");
    g["chevron.down"] = stroked("M4 8.5 L12 16.5 L20 8.5");
    g["ellipsis"] = {[](Ink& ink, bool) {
                         for (qreal x : {5.0, 12.0, 19.0})
                             ink.fill(circle(x, 12, 2.0));
                     },
                     false};
    g["info"] = {[](Ink& ink, bool) {
                     ink.fill(circle(12, 5.5, 1.8));
                     ink.stroke(path("M9.5 10 H12 V19.5 M9 19.5 H15"));
                 },
                 false};
    g["exclamationmark"] = {[](Ink& ink, bool) {
                                ink.stroke(path("M12 3.5 V14.5"));
                                ink.fill(circle(12, 19.5, 1.8));
                            },
                            false};
    g["exclamationmark.triangle"] = {[](Ink& ink, bool filled) {
                                         ink.shape(path("M12 2.5 L22.5 20.5 H1.5 Z"), filled);
                                         // On the solid triangle the mark must be cut out, as ink
                                         // of the same colour would vanish. The outline variant
                                         // draws the same mark in ink.
                                         if (filled) {
                                             ink.holeStroke(path("M12 9 V13.5"));
                                             ink.hole(circle(12, 17, 1.4));
                                         } else {
                                             ink.stroke(path("M12 9 V13.5"));
                                             ink.fill(circle(12, 17, 1.3));
                                         }
                                     },
                                     true};
    g["doc"] = {docGlyph, true};
    g["doc.on.doc"] = {[](Ink& ink, bool filled) {
                           const QPainterPath back = roundedRect(8.5, 2, 12.5, 15.5, 2);
                           const QPainterPath front = roundedRect(3, 6.5, 12.5, 15.5, 2);
                           ink.shape(back, filled);
                           // First a band along the front sheet's edge is erased, then its inside,
                           // and only then is the sheet drawn. Without the hole the back sheet
                           // would show through an outlined front; without the band two filled
                           // sheets would melt into one. At regular weight the band reaches 2.2
                           // units beyond the front's edge.
                           ink.gap(front, 2.2);
                           ink.hole(front);
                           ink.shape(front, filled);
                       },
                       true};
    g["plus.square.on.square"] = {[](Ink& ink, bool filled) {
                                      const QPainterPath front = roundedRect(2.5, 8.5, 13, 13, 2.5);
                                      ink.shape(roundedRect(8.5, 2.5, 13, 13, 2.5), filled);
                                      ink.gap(front, 2.2);
                                      ink.hole(front);
                                      ink.shape(front, filled);
                                      const QPainterPath plus = path("M9 11.5 V18.5 M5.5 15 H12.5");
                                      // The plus lies on the front square, so it is erased from a
                                      // filled one and drawn on an outlined one.
                                      filled ? ink.holeStroke(plus) : ink.stroke(plus);
                                  },
                                  true};
    g["trash"] = {[](Ink& ink, bool filled) {
                      // The lid and handle stay strokes in both variants; `filled` affects the can
                      // and turns its two ribs from ink into erased lines.
                      ink.stroke(path("M3.5 6 H20.5 M9 6 V3.5 H15 V6"));
                      ink.shape(path("M5.5 6 L6.8 21 H17.2 L18.5 6 Z"), filled);
                      const QPainterPath lines = path("M10 10 V17 M14 10 V17");
                      if (filled)
                          ink.holeStroke(lines, 0.8);
                      else
                          ink.stroke(lines, 0.8);
                  },
                  true};
    g["square.and.arrow.up"] = stroked("M8.5 9.5 H5.5 V21 H18.5 V9.5 H15.5 M12 2.5 V14.5 "
                                       "M8 6.5 L12 2.5 L16 6.5");
    g["square.and.arrow.down"] = stroked("M8.5 9.5 H5.5 V21 H18.5 V9.5 H15.5 M12 2.5 V14.5 "
                                         "M8 10.5 L12 14.5 L16 10.5");
    g["square.and.pencil"] = {[](Ink& ink, bool) {
                                  ink.stroke(path("M11.5 4 H5.5 Q3.5 4 3.5 6 V18.5 Q3.5 20.5 5.5 20.5 "
                                                  "H18 Q20 20.5 20 18.5 V12.5"));
                                  const QPainterPath pencil =
                                      path("M19 2.5 L21.5 5 L12 14.5 L8.5 15.5 L9.5 12 Z");
                                  // Clears a margin around the pencil where it crosses the frame.
                                  // It has to come between the two strokes, or it would erase the
                                  // pencil as well.
                                  ink.gap(pencil, 2.4);
                                  ink.stroke(pencil);
                              },
                              false};
    g["photo"] = {photoGlyph, true};
    g["photo.badge.plus"] = {[](Ink& ink, bool filled) {
                                 drawScaled(ink, photoGlyph, filled, 0, 3, 20);
                                 // Clears a round spot in the photo's upper right corner so that
                                 // the plus, drawn next, stands free. The plus is outside
                                 // drawScaled and so uses the coordinates of the whole grid.
                                 ink.hole(circle(18.5, 6, 6));
                                 ink.stroke(path("M18.5 2.5 V9.5 M15 6 H22"));
                             },
                             true};
    g["photo.on.rectangle"] = {[](Ink& ink, bool filled) {
                                   ink.stroke(roundedRect(6, 2, 16, 13, 2));
                                   // The back frame is already drawn, so the area in front is
                                   // cleared before the photo goes in. The photo is drawn at
                                   // 18/24, three quarters of its size, with its line weight kept.
                                   ink.gap(QPainterPath(roundedRect(2, 7, 16, 14, 2)), 2.2);
                                   ink.hole(roundedRect(2, 7, 16, 14, 2));
                                   drawScaled(ink, photoGlyph, filled, 1, 3, 18);
                               },
                               true};
    g["photo.on.rectangle.angled"] = {[](Ink& ink, bool filled) {
                                          QTransform t;
                                          // Turns the back frame about its own centre, (14, 9):
                                          // the last call applies first, moving that point to the
                                          // origin, then comes the turn, then the move back. As y
                                          // grows downwards, -12 degrees tilts it counterclockwise
                                          // on screen.
                                          t.translate(14, 9);
                                          t.rotate(-12);
                                          t.translate(-14, -9);
                                          ink.stroke(t.map(roundedRect(6, 2.5, 16, 13, 2)));
                                          ink.gap(roundedRect(2, 7, 16, 14, 2), 2.2);
                                          ink.hole(roundedRect(2, 7, 16, 14, 2));
                                          drawScaled(ink, photoGlyph, filled, 1, 3, 18);
                                      },
                                      true};
    g["film"] = {[](Ink& ink, bool filled) {
                     const QPainterPath frame = roundedRect(3, 2.5, 18, 19, 2.5);
                     // Two upright lines part the strips at the sides, and short bars divide each
                     // strip into four fields. One path serves both variants, erased from the
                     // solid frame or drawn on the outlined one.
                     const QPainterPath inner =
                         path("M7.5 2.5 V21.5 M16.5 2.5 V21.5 M3 7.5 H7.5 M3 12 H7.5 M3 16.5 H7.5 "
                              "M16.5 7.5 H21 M16.5 12 H21 M16.5 16.5 H21");
                     if (filled) {
                         ink.fill(frame);
                         ink.holeStroke(inner, 0.7);
                     } else {
                         ink.stroke(frame);
                         ink.stroke(inner, 0.7);
                     }
                 },
                 true};
    g["infinity"] = stroked("M12 12 C9.5 7.5 3 7.5 3 12 C3 16.5 9.5 16.5 12 12 "
                            "C14.5 7.5 21 7.5 21 12 C21 16.5 14.5 16.5 12 12 Z");
    g["square.grid.3x3"] = {[](Ink& ink, bool filled) {
                                // Squares of 5 units stand 7 apart, so 2 units lie between their
                                // edges, and the block spans 2.5 to 21.5 both ways.
                                for (qreal y : {2.5, 9.5, 16.5})
                                    for (qreal x : {2.5, 9.5, 16.5})
                                        ink.shape(roundedRect(x, y, 5, 5, 1), filled);
                            },
                            true};
    g["square.grid.2x2"] = {[](Ink& ink, bool filled) {
                                for (qreal y : {3.0, 13.5})
                                    for (qreal x : {3.0, 13.5})
                                        ink.shape(roundedRect(x, y, 7.5, 7.5, 1.5), filled);
                            },
                            true};
    g["gearshape"] = {[](Ink& ink, bool filled) {
                          ink.shape(gear(12, 12, 10.5), filled);
                          // The hub is cut out of a solid gear, but is an outlined circle inside
                          // an outlined one.
                          filled ? ink.hole(circle(12, 12, 3.3)) : ink.stroke(circle(12, 12, 3.3));
                      },
                      true};
    g["folder"] = {folderGlyph, true};
    g["folder.badge.gearshape"] = {[](Ink& ink, bool filled) {
                                       folderGlyph(ink, filled);
                                       // The cleared disc of 6.5 is one unit wider than the gear's
                                       // 5.5, which keeps a thin margin between the badge and the
                                       // folder. The gear is solid in both variants.
                                       ink.hole(circle(17.5, 17, 6.5));
                                       ink.fill(gear(17.5, 17, 5.5));
                                       ink.hole(circle(17.5, 17, 1.8));
                                   },
                                   true};
    g["eye"] = {eyeGlyph, true};
    g["eye.slash"] = {[](Ink& ink, bool filled) {
                          eyeGlyph(ink, filled);
                          slashOver(ink);
                      },
                      true};
    g["pin"] = {pinGlyph, true};
    g["pin.slash"] = {[](Ink& ink, bool filled) {
                          pinGlyph(ink, filled);
                          slashOver(ink);
                      },
                      true};
    g["arrow.counterclockwise"] = {[](Ink& ink, bool) {
                                       // Three quarters of a circle, the head at its
                                       // upper-left end pointing against the clock.
                                       const QRectF rect(4, 5, 16, 16);
                                       QPainterPath arc;
                                       arc.arcMoveTo(rect, 135);
                                       // Qt counts arc angles counterclockwise from three o'clock.
                                       // The arc starts at 135, the upper left, and sweeps 300
                                       // degrees clockwise, leaving 60 degrees open.
                                       arc.arcTo(rect, 135, -300);
                                       ink.stroke(arc);
                                       // The arrow's tip is the start of the arc, here about (6.3,
                                       // 7.3). The two barbs run right and up from it, so the
                                       // corner points down and to the left, against the clock.
                                       const QPointF tip = arc.pointAtPercent(0);
                                       QPainterPath head;
                                       head.moveTo(tip + QPointF(5.5, -0.5));
                                       head.lineTo(tip);
                                       head.lineTo(tip + QPointF(0.5, -5.5));
                                       ink.stroke(head);
                                   },
                                   false};
    g["arrow.clockwise"] = {[](Ink& ink, bool) {
                                const QRectF rect(4, 5, 16, 16);
                                QPainterPath arc;
                                arc.arcMoveTo(rect, 45);
                                // The mirror image of arrow.counterclockwise: from 45, the upper
                                // right, 300 degrees counterclockwise, with the barbs' x offsets
                                // negated.
                                arc.arcTo(rect, 45, 300);
                                ink.stroke(arc);
                                const QPointF tip = arc.pointAtPercent(0);
                                QPainterPath head;
                                head.moveTo(tip + QPointF(-5.5, -0.5));
                                head.lineTo(tip);
                                head.lineTo(tip + QPointF(-0.5, -5.5));
                                ink.stroke(head);
                            },
                            false};
    g["arrow.uturn.backward"] = stroked("M20 20 V12 Q20 7.5 15.5 7.5 H4.5 M9 3 L4.5 7.5 L9 12");
    g["arrow.uturn.forward"] = stroked("M4 20 V12 Q4 7.5 8.5 7.5 H19.5 M15 3 L19.5 7.5 L15 12");
    g["arrow.2.squarepath"] = stroked("M4 12.5 V9.5 Q4 6 7.5 6 H19.5 M16.5 3 L19.5 6 L16.5 9 "
                                      "M20 11.5 V14.5 Q20 18 16.5 18 H4.5 M7.5 15 L4.5 18 L7.5 21");
    g["arrow.up.left.and.down.right.and.arrow.up.right.and.down.left"] =
        stroked("M4.5 4.5 L19.5 19.5 M19.5 4.5 L4.5 19.5 M4 10 V4 H10 M20 14 V20 H14 "
                "M14 4 H20 V10 M10 20 H4 V14");
    g["arrowtriangle.right"] = shape(path("M7 4 L20 12 L7 20 Z"));
    g["arrowtriangle.left"] = shape(path("M17 4 L4 12 L17 20 Z"));
    g["triangle"] = shape(path("M12 3 L22 20 H2 Z"));
    g["square"] = shape(roundedRect(3, 3, 18, 18, 3));
    g["rectangle"] = shape(roundedRect(2, 6, 20, 12, 2.5));
    g["rectangle.portrait"] = shape(roundedRect(6, 2, 12, 20, 2.5));
    g["circle"] = shape(circle(12, 12, 10));
    // Centred half a unit low, the star spans from y 2 at its top to about y 21 at its lower
    // points.
    g["star"] = shape(star5(12, 12.5, 10.5, 4.4));
    g["heart"] = shape(path("M12 20.5 C5 15 2 11.5 2 8 C2 5 4.5 3 7 3 C9 3 11 4.5 12 6.5 "
                            "C13 4.5 15 3 17 3 C19.5 3 22 5 22 8 C22 11.5 19 15 12 20.5 Z"));
    g["play"] = shape(path("M6.5 3.5 L20 12 L6.5 20.5 Z"));
    g["pause"] = {[](Ink& ink, bool filled) {
                      ink.shape(roundedRect(5, 3.5, 4.5, 17, 1.2), filled);
                      ink.shape(roundedRect(14.5, 3.5, 4.5, 17, 1.2), filled);
                  },
                  true};
    g["magnifyingglass"] = {[](Ink& ink, bool) {
                                ink.stroke(circle(10, 10, 6.5));
                                ink.stroke(path("M15 15 L21 21"), 1.3);
                            },
                            false};
    g["sparkles"] = {[](Ink& ink, bool) {
                         ink.fill(sparkle(9.5, 13.5, 8));
                         ink.fill(sparkle(18.5, 5, 3.8));
                         ink.fill(sparkle(19, 18, 2.6));
                     },
                     false};
    g["wand.and.stars"] = {[](Ink& ink, bool) {
                               ink.stroke(path("M3 21 L14 10"), 1.2);
                               ink.fill(sparkle(18, 6, 3.8));
                               ink.fill(sparkle(10.5, 4, 2.4));
                               ink.fill(sparkle(20, 13, 2.4));
                           },
                           false};
    g["wand.and.rays"] = {[](Ink& ink, bool) {
                              ink.stroke(path("M3 21 L14 10"), 1.2);
                              QPainterPath rays;
                              const QPointF c(17, 7);
                              // Six of the eight directions get a ray, from -135 to 90 degrees.
                              // The two left out, left and lower left, are on the side where the
                              // wand comes up.
                              for (int k = -2; k <= 3; ++k) {
                                  const qreal a = qDegreesToRadians(-45.0 + k * 45.0);
                                  rays.moveTo(c + QPointF(std::cos(a), std::sin(a)) * 3.0);
                                  rays.lineTo(c + QPointF(std::cos(a), std::sin(a)) * 5.5);
                              }
                              ink.stroke(rays, 0.8);
                          },
                          false};
    g["circle.hexagonpath"] = {[](Ink& ink, bool filled) {
                                   QPainterPath hex;
                                   for (int k = 0; k < 6; ++k) {
                                       const qreal a = qDegreesToRadians(-90.0 + k * 60.0);
                                       const QPointF pt(12 + 10.5 * std::cos(a), 12 + 10.5 * std::sin(a));
                                       k == 0 ? hex.moveTo(pt) : hex.lineTo(pt);
                                   }
                                   hex.closeSubpath();
                                   // The hexagon is outlined in both variants; `filled` changes
                                   // only the circle inside it.
                                   ink.stroke(hex);
                                   ink.shape(circle(12, 12, 4.5), filled);
                               },
                               true};
    g["quote.bubble"] = {[](Ink& ink, bool filled) {
                             // Bubble and tail are merged into one shape, so the outline variant
                             // shows no seam where the tail joins.
                             const QPainterPath bubble =
                                 roundedRect(2, 3, 20, 14, 4).united(path("M6 15 L5.5 21.5 L12 16 Z"));
                             QPainterPath quotes = circle(9, 9.5, 1.6).united(circle(15, 9.5, 1.6));
                             const QPainterPath tails = path("M10.5 9.5 Q10.5 12.5 8 13.5 M16.5 9.5 Q16.5 12.5 14 13.5");
                             if (filled) {
                                 ink.fill(bubble.simplified());
                                 ink.hole(quotes);
                                 // Each quotation mark is a dot with a thin curved tail, and both
                                 // parts must be treated alike: cut out of the solid bubble here,
                                 // inked inside the outlined one below.
                                 ink.holeStroke(tails, 0.6);
                             } else {
                                 ink.stroke(bubble.simplified());
                                 ink.fill(quotes);
                                 ink.stroke(tails, 0.6);
                             }
                         },
                         true};
    g["speaker.plus"] = {[](Ink& ink, bool filled) {
                             ink.shape(path("M2.5 9 H6.5 L12 4.5 V19.5 L6.5 15 H2.5 Z"), filled);
                             ink.stroke(path("M18 8.5 V15.5 M14.5 12 H21.5"));
                         },
                         true};
    g["chart.bar.xaxis"] = {[](Ink& ink, bool) {
                                ink.stroke(path("M2 21.5 H22"));
                                // The bars differ in height but share a foot: 11 + 7.5, 4 + 14.5
                                // and 8 + 10.5 all give 18.5, above the axis line at 21.5.
                                ink.fill(roundedRect(4, 11, 4, 7.5, 1));
                                ink.fill(roundedRect(10, 4, 4, 14.5, 1));
                                ink.fill(roundedRect(16, 8, 4, 10.5, 1));
                            },
                            false};
    return g;
}

// Built on first use; C++ makes the initialization of a local static happen once even when threads
// race. The table is never changed afterwards, which is why Resolved may hold pointers into it.
const QHash<QString, GlyphEntry>& glyphs()
{
    static const QHash<QString, GlyphEntry> g = buildGlyphs();
    return g;
}

// What surrounds the base glyph: nothing, a circle line (".circle"), or a solid circle from which
// the glyph is cut (".circle.fill").
enum class Frame { none, ring, disc };

// The outcome of a name lookup. A null `entry` means the name is unknown, and the other two fields
// then carry no meaning.
struct Resolved {
    const GlyphEntry* entry = nullptr;
    bool filled = false;
    Frame frame = Frame::none;
};

// "<base>", "<base>.fill", "<base>.circle" and "<base>.circle.fill".
Resolved resolve(const QString& name)
{
    Resolved r;
    QString base = name;
    // A base name wins as it stands, before any suffix is taken apart.
    if (const auto it = glyphs().constFind(base); it != glyphs().constEnd()) {
        r.entry = &it.value();
        return r;
    }
    const QLatin1String fill(".fill"), ring(".circle");
    bool filled = false;
    // The fill suffix is last in a name and so must be removed first: "play.circle.fill" becomes
    // "play.circle", then "play" on a disc. "circle.fill" becomes "circle", which has no dot
    // before it and so is not taken for a frame, but for the filled circle glyph.
    if (base.endsWith(fill)) {
        base.chop(fill.size());
        filled = true;
    }
    if (base.endsWith(ring)) {
        base.chop(ring.size());
        // Any base glyph may stand in a circle, with or without a fill of its own, since ".fill"
        // here describes the circle and not the glyph. Only one suffix of each kind is taken off,
        // so "play.fill.circle" stays unknown.
        if (const auto it = glyphs().constFind(base); it != glyphs().constEnd()) {
            r.entry = &it.value();
            r.frame = filled ? Frame::disc : Frame::ring;
        }
        return r;
    }
    // Without hasFill the name is refused: "checkmark.fill" is unknown although "checkmark"
    // exists.
    if (const auto it = glyphs().constFind(base); filled && it != glyphs().constEnd() && it->hasFill) {
        r.entry = &it.value();
        r.filled = true;
    }
    return r;
}

// Marks an unknown name with a dashed rounded square, so the caller still gets an image of the
// requested size. It is tinted like a real glyph.
void drawFallback(Ink& ink)
{
    ink.p.save();
    QPen pen(Qt::black, ink.w, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin);
    // Qt measures dashes in pen widths: at a width of 2 the pattern means 3 units of line and 4 of
    // gap, and round caps then lengthen each dash into its gap.
    pen.setDashPattern({1.5, 2.0});
    ink.p.setPen(pen);
    ink.p.setBrush(Qt::NoBrush);
    ink.p.drawPath(roundedRect(3.5, 3.5, 17, 17, 3.5));
    ink.p.restore();
}

// An icon may be painted many times, so each unknown name is logged once per process. The mutex
// guards the set when images are drawn in several threads. debugLog runs while it is held, and as
// QMutex is not recursive, logging must not lead back here.
void logUnknownOnce(const QString& name)
{
    static QMutex mutex;
    static QSet<QString> logged;
    const QMutexLocker lock(&mutex);
    if (logged.contains(name))
        return;
    logged.insert(name);
    debugLog(QStringLiteral("unknown system symbol: ") + name);
}

} // namespace

bool isKnownSystemSymbol(const QString& name)
{
    // Goes through the same resolve as the drawing, so the answer is true exactly when no fallback
    // square would be drawn.
    return resolve(name).entry != nullptr;
}

QStringList knownSystemSymbols()
{
    QStringList names;
    for (auto it = glyphs().constBegin(); it != glyphs().constEnd(); ++it) {
        names.append(it.key());
        if (it->hasFill)
            names.append(it.key() + QStringLiteral(".fill"));
    }
    // A selection of the circled forms, not the full set: "star.circle" can be drawn but is not
    // listed.
    for (const char* composed : {"checkmark.circle", "checkmark.circle.fill", "xmark.circle",
                                 "xmark.circle.fill", "plus.circle", "plus.circle.fill",
                                 "minus.circle", "info.circle", "exclamationmark.circle",
                                 "arrowtriangle.left.circle", "arrowtriangle.right.circle",
                                 "triangle.circle", "play.circle", "pause.circle"})
        names.append(QString::fromLatin1(composed));
    names.removeDuplicates();
    // QHash has no dependable order, so sorting is what makes the list the same from run to run.
    names.sort();
    return names;
}

// Works in three steps: coverage is drawn in black on the grid, the colour replaces the black, and
// the colour's alpha is applied last. A size below 1 gives a null image, which systemSymbolPixmap
// checks for.
QImage systemSymbolImage(const QString& name, int pixelSize, const QColor& color, SymbolWeight weight)
{
    if (pixelSize < 1)
        return {};
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialized pixels, and the tint relies on untouched pixels having
    // alpha 0.
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on one unit is one grid unit, so at 48 pixels it covers 2 pixels.
    painter.scale(pixelSize / kGrid, pixelSize / kGrid);
    Ink ink(painter, strokeWidth(weight));

    const Resolved r = resolve(name);
    if (!r.entry) {
        logUnknownOnce(name);
        drawFallback(ink);
    } else if (r.frame == Frame::none) {
        r.entry->draw(ink, r.filled);
    } else {
        // The base glyph at 55 % inside a circle; strokes keep their weight.
        if (r.frame == Frame::ring) {
            // Half the line width is taken off the radius, so the ring's outer edge stays at 10.5
            // for every weight. At regular weight the radius is 9.5 and the line covers 8.5 to
            // 10.5.
            ink.stroke(circle(12, 12, 10.5 - ink.w / 2));
        } else {
            ink.fill(circle(12, 12, 11));
            // With the disc painted, ink now erases and holes paint, so the glyph appears as a
            // cut-out. It must be set after the disc, which would otherwise be erased itself.
            ink.inverted = true;
        }
        // The box is 0.55 × 24 = 13.2 units wide and starts at 12 - 6.6 = 5.4, which centres it.
        // The glyph is drawn in its unfilled form on both ring and disc.
        drawScaled(ink, r.entry->draw, false, 12 - 0.55 * kGrid / 2, 12 - 0.55 * kGrid / 2,
                   0.55 * kGrid);
        ink.inverted = false;
    }

    // Tint: the glyph's coverage times the colour, then the colour's alpha.
    painter.resetTransform();
    // SourceIn keeps the alpha already in the image and takes the colour from the fill, so soft
    // edges survive. The transform was reset because the rectangle is in pixels.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), QColor(color.red(), color.green(), color.blue()));
    if (color.alpha() < 255) {
        // DestinationIn multiplies what is there by the fill's alpha. With an alpha of 128 a fully
        // covered pixel ends at about half, and an overlap of two strokes is no denser than a
        // single one.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(image.rect(), QColor(0, 0, 0, color.alpha()));
    }
    painter.end();
    return image;
}

// Here pixelSize is in logical units: 16 at a ratio of 1.5 is drawn as 24 real pixels and still
// laid out as 16. A ratio of zero or less counts as 1.
QPixmap systemSymbolPixmap(const QString& name, int pixelSize, const QColor& color,
                           SymbolWeight weight, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const QImage image = systemSymbolImage(name, qRound(pixelSize * ratio), color, weight);
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    // Without the ratio the pixmap would be laid out at its raw pixel size, too large on a dense
    // screen.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

namespace {

// Keeps the name, colour and weight instead of bitmaps and draws the symbol anew on each paint, so
// it stays sharp at whatever size and pixel ratio is asked for.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor color, SymbolWeight weight)
        : name_(std::move(name)), color_(std::move(color)), weight_(weight)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // Symbols are square, so the shorter side decides and the rest is split evenly: in a 40 ×
        // 24 rectangle the symbol is 24 wide and starts 8 from the left.
        const int side = std::min(rect.width(), rect.height());
        if (side < 1)
            return;
        const QPixmap pix = systemSymbolPixmap(name_, side, colorFor(mode), weight_, ratio);
        painter->drawPixmap(QRect(rect.x() + (rect.width() - side) / 2,
                                  rect.y() + (rect.height() - side) / 2, side, side),
                            pix);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap out(size);
        // The symbol may not cover the whole pixmap, and a new QPixmap has undefined content, so
        // it is cleared before paint draws into it.
        out.fill(Qt::transparent);
        QPainter painter(&out);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return out;
    }

    // Hands a new engine to the caller, who owns it. The members hold all of its state, so a copy
    // made from them draws the same.
    QIconEngine* clone() const override { return new SymbolIconEngine(name_, color_, weight_); }
    QString key() const override { return QStringLiteral("VistaloomSystemSymbol"); }
    QString iconName() override { return name_; }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        QColor c = color_;
        // A disabled icon keeps its hue at 35 % of its own alpha, so a colour that is already half
        // transparent goes to 17.5 %. Other modes use the colour unchanged.
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.35f);
        return c;
    }

    QString name_;
    QColor color_;
    SymbolWeight weight_;
};

} // namespace

QIcon systemSymbol(const QString& name, const QColor& color, SymbolWeight weight)
{
    // QIcon takes ownership of the engine. The name is not checked here; an unknown one shows as
    // the dashed square once the icon is painted.
    return QIcon(new SymbolIconEngine(name, color, weight));
}

} // namespace platform::ui
