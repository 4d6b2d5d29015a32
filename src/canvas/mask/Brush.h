// How a mask stroke is painted: colour, width, opacity and whether it paints
// or clears what lies beneath it in the drawing view. A brush is a value;
// the drawing view keeps the current one and each stroke its own copy.
#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

#include <numbers>
#include <optional>

enum class BlendModeDraw { normal, clear };

// The raw texts the blend mode is stored and coded by: "normal", "clear".
QString blendModeDrawRawValue(BlendModeDraw mode);
std::optional<BlendModeDraw> blendModeDrawFromRawValue(const QString& raw);

// One touch as the drawing view sees it: the platform's touch type, its
// location and the one before it (view coordinates) and, for a pencil, its
// altitude above the surface in radians (π/2 stands upright).
struct PDLTouch {
    enum class Type { direct = 0, indirect = 1, pencil = 2, indirectPointer = 3 };
    Type type = Type::direct;
    QPointF location;
    QPointF previousLocation;
    double altitudeAngle = std::numbers::pi / 2;
};

class Brush {
public:
    // Sets both `_originalWidth` and `width` to `width`.
    explicit Brush(QColor color = Qt::black, double width = 3, double opacity = 1, double adjustedWidthFactor = 1,
                   BlendModeDraw blendMode = BlendModeDraw::normal);

    QColor color;
    // The width the brush was made with; the pencil width adjustment starts from it.
    double _originalWidth;
    double width;
    double opacity;
    double adjustedWidthFactor;
    BlendModeDraw blendMode;

    static Brush presetBlack3();
    static Brush presetBlack2();
    static Brush presetBlack7();
    static Brush presetBlack10();
    static Brush presetHighlighter();
    static Brush presetEraser();
    static Brush presetClear();

    // A pencil's width grows as it tilts; any other touch draws at the
    // original width.
    void applyPencilWidth(const PDLTouch& touch);
};
