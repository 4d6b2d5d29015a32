// The one place where the font names of the design ("Avenir-Light",
// "Avenir-Heavy", "Helvetica", ...) become fonts Debian ships: DejaVu for the
// Avenir family and the sans faces, the URW base-35 fonts for the classic
// PostScript faces, and free display faces of a like character for the text
// samples' own typefaces (Ferrite Core, Rampart One, Train One, Stick, Cabin
// Sketch, League Spartan, Comfortaa, EB Garamond). One point of the design is
// one device-independent pixel.
#pragma once

#include <QFont>
#include <QString>

namespace platform::ui {

struct FontSubstitute {
    QString family;
    int weight = QFont::Normal;
    bool italic = false;
    // A style of the family that no weight picks out ("Display"); empty for most.
    QString styleName;
};

// The substitute of a design font name (any case; "Family-Style" or "Family").
// Unknown names keep their family, so installed fonts still win.
FontSubstitute fontSubstitute(const QString& designName);

// The font for a design name at `pointSize` design points.
QFont fontNamed(const QString& designName, double pointSize);

} // namespace platform::ui
