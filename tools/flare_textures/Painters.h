// The families of light the lens-flare textures are painted from: glows,
// rings, iris ghosts, streaks, stars, bursts, caustic arcs, sprites, hazes
// and the photographic pieces. Coordinates are in units of half the
// texture's shorter side, measured from its middle (y down); every family
// fades to nothing before the texture's border.
#pragma once

#include "Field.h"

#include <vector>

namespace paint {

double smooth(double e0, double e1, double x);
// A fully saturated colour along the spectrum, t from 0 (red) to 1 (violet).
Rgb spectrum(double t);
Rgb mix(const Rgb& a, const Rgb& b, double t);

struct Glow {
    Rgb colour;
    double sigma = 0.3;    // width of the bright body
    double body = 1;       // its strength
    double tail = 0.25;    // long exponential tail: strength ...
    double tailScale = 0.25; // ... and length
    double core = 0;       // white-hot centre: strength ...
    double coreRadius = 0.05; // ... and radius
    double sx = 1, sy = 1; // stretch of the ellipse along x and y
    double reach = 1;      // where it has faded out (radius)
};
void glow(Field& f, const Glow& g);

struct Ring {
    Rgb colour;
    double radius = 0.7;
    double width = 0.05;
    double strength = 1;
    double fill = 0;    // faint light inside the ring
    double chroma = 0;  // red outside, blue inside by this much of the radius
    double sx = 1, sy = 1;
};
void ring(Field& f, const Ring& r);

struct Iris {
    int blades = 9;
    Rgb colour;
    double radius = 0.85;
    double fill = 0.35;
    double rim = 0.5;
    double rimWidth = 0.06;
    double softness = 0.03; // edge blur as a share of the radius
    double chroma = 0;      // chromatic rim spread
    double rotation = 0;
    double centreDip = 0;   // a darker middle (a defocused ghost's shading)
    double roundness = 0;   // 0 polygon, 1 circle
};
void iris(Field& f, const Iris& i);

struct Streak {
    Rgb colour;
    double thickness = 0.15; // half-height of the glow, share of the half-height
    double falloff = 2.0;    // power of the fall towards the ends
    double core = 0.5;       // white thin centre line
    double coreThickness = 0.04;
    double strength = 1;
    std::vector<double> lines{0}; // vertical offsets of parallel streaks (share of half-height)
    double beads = 0;        // number of brighter pulses along it
    double dashes = 0;       // number of separate dashes (0: one continuous streak)
    double dashGap = 0.3;    // share of each dash period left dark
};
void streak(Field& f, const Streak& s);

struct Star {
    int spikes = 6;
    Rgb colour;
    double length = 0.9;
    double width = 0.012; // angular sharpness
    double strength = 1;
    double rotation = 0;
    int minorSpikes = 0;  // shorter spikes between the main ones
    double minorLength = 0.4;
    double rainbow = 0;   // colour running along the spikes
};
void star(Field& f, const Star& s);

// A burst of `count` thin streaks at seeded angles and lengths.
void burst(Field& f, Random& rnd, int count, const Rgb& colour, double minLength, double maxLength, double strength);

struct Arc {
    double centreY = 1.6; // centre of the circle below the middle
    double radius = 1.6;  // so the arc passes near the middle
    double width = 0.02;
    double span = 0.8;    // half-width of the visible part along x
    double chroma = 0.02; // separation of red and blue
    Rgb colour{1, 1, 1};
    bool rainbow = false;
    int stripes = 1;
    double stripeGap = 0.08;
    double strength = 1;
};
void arc(Field& f, const Arc& a);

// `count` dots scattered (ring radius and spread, or a disc when ring is 0).
void sprites(Field& f, Random& rnd, int count, double ringRadius, double spread, double minSize, double maxSize,
             const Rgb& colour, double hardness, double minStrength = 0.3);

// Smooth value noise in [0, 1] with `cells` cells across.
class Noise {
public:
    Noise(Random& rnd, int cells);
    double at(double x, double y) const; // x, y in -1..1
private:
    int n_;
    std::vector<double> v_;
};

} // namespace paint
