/*
 * Maps a design font name to an installed family, weight and slant, then builds a QFont from the
 * result. A name is first looked up whole among the display faces; failing that, it is split at
 * its first dash into family and style, the style yields slant and weight, and a chain of family
 * tests picks the replacement. Both tables are function-local statics, built on first use.
 */
#include "platform/ui/FontSubstitution.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// Expects a lower-case style with its slant suffix already removed. The empty style, left by
// "Avenir" or by "Avenir-Oblique" once chopped, and any unknown style both give Normal.
int avenirWeight(const QString& style)
{
    static const QHash<QString, int> weights = {
        {"light", QFont::Light},   {"book", QFont::Normal},     {"roman", QFont::Normal},
        {"", QFont::Normal},       {"medium", QFont::Medium},   {"heavy", QFont::ExtraBold},
        {"black", QFont::Black},   {"demibold", QFont::DemiBold}, {"bold", QFont::Bold},
        {"ultralight", QFont::ExtraLight},
    };
    return weights.value(style, QFont::Normal);
}

// Whole design names of the text samples' display faces, lower case.
const QHash<QString, FontSubstitute>& displayFaces()
{
    static const QHash<QString, FontSubstitute> faces = {
        {"kestrune-ultralight2", {"Comfortaa", QFont::Light, false, {}}},
        {"alienleague", {"Ferrite Core DX", QFont::Black, false, "Display"}},
        {"baro-contour", {"Rampart One", QFont::Normal, false, {}}},
        {"baro-strip", {"Train One", QFont::Normal, false, {}}},
        {"baro-lineone", {"Stick", QFont::Normal, false, {}}},
        {"earthkid", {"CabinSketch", QFont::Bold, false, {}}},
        {"pirulenrg-regular", {"Ferrite Core DX", QFont::Normal, false, "Regular"}},
        {"pirulenrg", {"Ferrite Core DX", QFont::Normal, false, "Regular"}},
        {"nebula", {"Ferrite Core DX", QFont::Light, false, "Light"}},
        {"typographpro-ultralight", {"League Spartan", QFont::ExtraLight, false, {}}},
        {"typographpro-extrabold", {"League Spartan", QFont::ExtraBold, false, {}}},
    };
    return faces;
}

} // namespace

FontSubstitute fontSubstitute(const QString& designName)
{
    const QString name = designName.trimmed();
    // The whole name must be tried before the split: "Baro-Strip" would otherwise become family
    // "baro" with style "strip" and miss its entry. The keys are lower case, so the lookup lowers
    // the name too.
    const auto face = displayFaces().constFind(name.toLower());
    if (face != displayFaces().constEnd())
        return *face;
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    const QString family = (dash < 0 ? name : name.left(dash)).toLower();
    QString style = dash < 0 ? QString() : name.mid(dash + 1).toLower();
    const bool italic = style.endsWith(QLatin1String("oblique")) || style.endsWith(QLatin1String("italic"));
    // Removing the suffix leaves a plain weight word for the table: "mediumitalic" loses 6
    // characters and becomes "medium", "lightoblique" loses 7 and becomes "light".
    if (italic)
        style.chop(style.endsWith(QLatin1String("oblique")) ? 7 : 6);

    if (family == QLatin1String("avenir") || family == QLatin1String("avenirnext"))
        return {QStringLiteral("DejaVu Sans"), avenirWeight(style), italic, {}};
    if (family == QLatin1String("helvetica") || family == QLatin1String("helveticaneue"))
        return {QStringLiteral("Nimbus Sans"), avenirWeight(style), italic, {}};
    if (family == QLatin1String("verdana"))
        return {QStringLiteral("DejaVu Sans"), avenirWeight(style), italic, {}};
    if (family == QLatin1String("impact"))
        return {QStringLiteral("DejaVu Sans Condensed"), QFont::Black, italic, {}};
    // Times styles may carry a tail after the weight, so they are searched instead of matched
    // whole. "TimesNewRomanPS-BoldItalicMT" has style "bolditalicmt", which does not end in
    // "italic", yet both contains tests catch it and give bold italic.
    if (family.startsWith(QLatin1String("timesnewroman")) || family == QLatin1String("times"))
        return {QStringLiteral("Nimbus Roman"), style.contains(QLatin1String("bold")) ? int(QFont::Bold) : int(QFont::Normal),
                italic || style.contains(QLatin1String("italic")), {}};
    if (family == QLatin1String("courier") || family == QLatin1String("americantypewriter"))
        return {QStringLiteral("Nimbus Mono PS"), avenirWeight(style), italic, {}};
    if (family == QLatin1String("menlo"))
        return {QStringLiteral("DejaVu Sans Mono"), avenirWeight(style), italic, {}};
    if (family == QLatin1String("snellroundhand"))
        return {QStringLiteral("Z003"), QFont::Normal, false, {}};
    if (family == QLatin1String("hoeflertext"))
        return {QStringLiteral("EB Garamond"), avenirWeight(style), italic, {}};
    if (family == QLatin1String("copperplate"))
        return {QStringLiteral("URW Gothic"), avenirWeight(style), italic, {}};
    // The family is cut again from the untouched name because the lower-case copy serves only for
    // comparing: "Foo-HeavyItalic" gives "Foo", ExtraBold, italic.
    return {dash < 0 ? name : name.left(dash), avenirWeight(style), italic, {}};
}

QFont fontNamed(const QString& designName, double pointSize)
{
    const FontSubstitute s = fontSubstitute(designName);
    QFont font(s.family);
    font.setWeight(QFont::Weight(s.weight));
    font.setItalic(s.italic);
    if (!s.styleName.isEmpty())
        font.setStyleName(s.styleName);
    // Pixel sizes are whole and must be above zero, so 12.5 becomes 13 and 0.3, which rounds to 0,
    // is raised to 1.
    font.setPixelSize(std::max(1, int(std::lround(pointSize))));
    return font;
}

} // namespace platform::ui
