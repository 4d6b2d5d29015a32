#include "common/SharedConstants.h"

#include "common/ColorWithHexString.h"
#include "platform/Services.h"
#include "platform/settings/Settings.h"

#include <QUrl>

#include <cmath>

QColor HSBColor::color() const
{
    double h = std::fmod(hue, 1.0);
    if (h < 0)
        h += 1.0;
    return QColor::fromHsvF(float(h), float(std::clamp(saturation, 0.0, 1.0)),
                            float(std::clamp(brightness, 0.0, 1.0)), float(std::clamp(alpha, 0.0, 1.0)));
}

QString makeSupportMailLink(const QString& address)
{
    const QString link = QStringLiteral("mailto:?to=") + address + QStringLiteral("&subject=Vistaloom Support");
    // What a URL fragment may hold unencoded besides letters, digits and "-._~".
    const QByteArray encoded = QUrl::toPercentEncoding(link, "!$&'()*+,;=:@/?");
    return encoded.isEmpty() ? QStringLiteral(" ") : QString::fromLatin1(encoded);
}

const QString& supportMailLink()
{
    static const QString link =
        makeSupportMailLink(platform::Services::current().settings().value(QLatin1String(kSupportEmailSetting)));
    return link;
}

// The system accent colours in their dark-appearance form, the one the app uses.
const QColor& indigoColor()
{
    static const QColor c = QColor::fromRgb(94, 92, 230);
    return c;
}

const QColor& tealColor()
{
    static const QColor c = QColor::fromRgb(64, 200, 224);
    return c;
}

const QColor& gradientStartCGColor()
{
    static const QColor c = QColor::fromRgbF(0.192f, 0.573f, 0.996f);
    return c;
}

const QColor& gradientEndCGColor()
{
    static const QColor c = QColor::fromRgbF(0.0f, 0.929f, 0.996f);
    return c;
}

const QColor& screenBackgroundColor()
{
    static const QColor c = Qt::black;
    return c;
}

const QColor& panelColor()
{
    static const QColor c = colorWithHexString(QStringLiteral("1C1C1C"));
    return c;
}

const QColor& darkGrayColor()
{
    static const QColor c = QColor::fromRgbF(0.2f, 0.2f, 0.2f);
    return c;
}

const GradientColors& purpleGradientColors()
{
    static const GradientColors c{HSBColor{0.7416667, 1, 1}, HSBColor{0.8416667, 1, 1}};
    return c;
}

const GradientColors& pinkGradientColors()
{
    // The second hue is 1.05 as designed, not 0.05.
    static const GradientColors c{HSBColor{0.95, 1, 1}, HSBColor{1.05, 1, 1}};
    return c;
}

const GradientColors& violetGradientColors()
{
    static const GradientColors c{HSBColor{0.5888889, 1, 1}, HSBColor{0.7588889, 1, 1}};
    return c;
}

const GradientColors& greenGradientColors()
{
    static const GradientColors c{HSBColor{0.2166667, 1, 0.85}, HSBColor{0.3166667, 1, 0.85}};
    return c;
}

namespace {

GradientCGColors cgColors(const GradientColors& pair) { return {pair[0].color(), pair[1].color()}; }

} // namespace

const GradientCGColors& purpleGradientCGColors()
{
    static const GradientCGColors c = cgColors(purpleGradientColors());
    return c;
}

const GradientCGColors& pinkGradientCGColors()
{
    static const GradientCGColors c = cgColors(pinkGradientColors());
    return c;
}

const GradientCGColors& violetGradientCGColors()
{
    static const GradientCGColors c = cgColors(violetGradientColors());
    return c;
}

const GradientCGColors& greenGradientCGColors()
{
    static const GradientCGColors c = cgColors(greenGradientColors());
    return c;
}

const GradientColors& accentPair()
{
    static const GradientColors c{HSBColor{13.0 / 60.0, 1, 0.85}, HSBColor{19.0 / 60.0, 1, 0.85}};
    return c;
}

const GradientCGColors& accentLayerPair()
{
    static const GradientCGColors c = cgColors(accentPair());
    return c;
}

const QColor& borderGrey()
{
    static const QColor c = QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f);
    return c;
}

const QColor& tealAccent() { return tealColor(); }
