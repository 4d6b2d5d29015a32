// The app's shared look: screen and panel colours, accents and the two-colour
// gradients that mark the AI tools, plus the support mail link. Each value is
// made once, on first use, and kept for the whole run.
#pragma once

#include <QColor>
#include <QString>

#include <array>

// A colour given by hue, saturation and brightness, kept exactly as written
// (a hue may lie beyond 1; `color()` wraps it round the colour circle).
struct HSBColor {
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    double alpha = 1;
    QColor color() const;
};

using GradientColors = std::array<HSBColor, 2>;
using GradientCGColors = std::array<QColor, 2>;

// Key of the support contact address among the deployment settings.
inline constexpr const char* kSupportEmailSetting = "supportEmail";
// Key of the help page's address among the deployment settings.
inline constexpr const char* kHelpSetting = "help_url";

// The percent-encoded mailto link to `address`, or " " when encoding fails.
QString makeSupportMailLink(const QString& address);
// The link to the address in the deployment settings, built on first use.
const QString& supportMailLink();

const QColor& indigoColor();
const QColor& tealColor();
const QColor& gradientStartCGColor();
const QColor& gradientEndCGColor();
const QColor& screenBackgroundColor();
const QColor& panelColor();
const QColor& darkGrayColor();

const GradientColors& purpleGradientColors();
const GradientColors& pinkGradientColors();
const GradientColors& violetGradientColors();
const GradientColors& greenGradientColors();

const GradientCGColors& purpleGradientCGColors();
const GradientCGColors& pinkGradientCGColors();
const GradientCGColors& violetGradientCGColors();
const GradientCGColors& greenGradientCGColors();

// The sound-effects screen's accents: green-yellow and green (hues 13/60 and
// 19/60, saturation 1, brightness 0.85), as colours and as layer colours.
const GradientColors& accentPair();
const GradientCGColors& accentLayerPair();
// The border of the prompt containers: white level 0.2.
const QColor& borderGrey();
// The system teal, for the video effects screen's create button and selection.
const QColor& tealAccent();
