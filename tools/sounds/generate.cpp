// Writes the five interface sounds the coordinator plays by name: a soft tick
// (defaultSound), a rising chime (intro), a short arpeggio over a pad (music),
// a sparkling shimmer (magic) and a two-tone blip (analyze). Mono 16-bit PCM
// at 44.1 kHz in AIFF files. Every sound is shaped by a fade-in and a fade-out
// so it starts and ends on silence, and is scaled to a fixed peak well below
// full scale. Plain C++ and a fixed-seed generator, so the output is the same
// on every build.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

Samples silence(double seconds)
{
    return Samples(static_cast<size_t>(std::lround(seconds * kRate)), 0.0);
}

// Raised-cosine ramp from 0 to 1 over `length` seconds, evaluated at `t`.
double ramp(double t, double length)
{
    if (t <= 0.0)
        return 0.0;
    if (t >= length)
        return 1.0;
    return 0.5 - 0.5 * std::cos(kPi * t / length);
}

// A struck tone: partials of `frequency` with an attack ramp and exponential
// decay (`decay` seconds to fall to 1/e), added at `start` seconds.
struct Partial {
    double ratio;
    double gain;
};

void addTone(Samples& out, double start, double frequency, double gain, double attack, double decay,
             const std::vector<Partial>& partials, double length)
{
    const size_t first = static_cast<size_t>(std::lround(start * kRate));
    const size_t count = static_cast<size_t>(std::lround(length * kRate));
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = double(i) / kRate;
        // A short release at the tone's end keeps a cut-off tail from clicking.
        const double envelope = gain * ramp(t, attack) * std::exp(-t / decay) * ramp(length - t, 0.02);
        double value = 0.0;
        for (const Partial& p : partials) {
            // Higher partials die away faster, as in a struck bar.
            value += p.gain * std::exp(-t * (p.ratio - 1.0) / (decay * 2.0))
                     * std::sin(2.0 * kPi * frequency * p.ratio * t);
        }
        out[first + i] += envelope * value;
    }
}

// Fades the ends and scales the whole sound to `peak` (fraction of full scale).
void finish(Samples& s, double fadeIn, double fadeOut, double peak)
{
    const double total = double(s.size() - 1) / kRate;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        s[i] *= ramp(t, fadeIn) * ramp(total - t, fadeOut);
    }
    double maxAbs = 0.0;
    for (double v : s)
        maxAbs = std::max(maxAbs, std::abs(v));
    if (maxAbs > 0.0)
        for (double& v : s)
            v *= peak / maxAbs;
}

// Small linear congruential generator: the same sequence on every platform.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed) {}
    double next() // in [0, 1)
    {
        state_ = state_ * 1664525u + 1013904223u;
        return double(state_ >> 8) / double(1u << 24);
    }

private:
    uint32_t state_;
};

double noteFrequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

const std::vector<Partial> kBell = {{1.0, 1.0}, {2.0, 0.28}, {3.0, 0.08}};
const std::vector<Partial> kSoft = {{1.0, 1.0}, {2.0, 0.12}};
const std::vector<Partial> kPure = {{1.0, 1.0}};

// A soft, short tick: a high click with a warmer body under it.
Samples defaultSound()
{
    Samples s = silence(0.12);
    addTone(s, 0.0, 1760.0, 1.0, 0.0015, 0.012, kPure, 0.12);
    addTone(s, 0.0, 880.0, 0.6, 0.002, 0.02, kPure, 0.12);
    finish(s, 0.0015, 0.03, 0.35);
    return s;
}

// A gentle rising chime: C5, E5, G5, C6 struck one after another.
Samples intro()
{
    Samples s = silence(1.4);
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        addTone(s, 0.12 * i, noteFrequency(notes[i]), 1.0 - 0.1 * i, 0.006, 0.42, kBell, 1.4 - 0.12 * i);
    finish(s, 0.004, 0.25, 0.45);
    return s;
}

// A short arpeggio over a soft pad in A major.
Samples music()
{
    const double length = 2.4;
    Samples s = silence(length);
    // The pad: A3 and E4 swelling in and out slowly.
    for (int midi : {57, 64}) {
        const double f = noteFrequency(midi);
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = double(i) / kRate;
            const double swell = ramp(t, 0.5) * ramp(length - t, 0.8);
            s[i] += 0.22 * swell * (std::sin(2.0 * kPi * f * t) + 0.15 * std::sin(4.0 * kPi * f * t));
        }
    }
    const int arpeggio[] = {69, 73, 76, 81, 76, 73, 81};
    for (int i = 0; i < 7; ++i) {
        const double start = 0.16 * i;
        addTone(s, start, noteFrequency(arpeggio[i]), i == 6 ? 0.9 : 0.7, 0.008, 0.3, kSoft, length - start);
    }
    finish(s, 0.01, 0.5, 0.45);
    return s;
}

// A sparkling shimmer: many brief high grains on a pentatonic scale, thinning
// out over time, with a faint rising glide underneath.
Samples magic()
{
    const double length = 1.6;
    Samples s = silence(length);
    Random random(0x5eed1234u);
    const int scale[] = {0, 2, 4, 7, 9};
    for (int g = 0; g < 70; ++g) {
        // Grains crowd the start and thin out towards the end.
        const double u = random.next();
        const double start = (length - 0.35) * u * u;
        const int midi = 88 + scale[int(random.next() * 5) % 5] + 12 * (int(random.next() * 2) % 2);
        const double grain = 0.06 + 0.12 * random.next();
        const double gain = (0.4 + 0.6 * random.next()) * (1.0 - 0.6 * start / length);
        addTone(s, start, noteFrequency(midi), gain, 0.004, grain * 0.6, kPure, grain + 0.04);
    }
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        // Phase of a glide from 600 Hz to 1200 Hz over the sound's length.
        const double phase = 2.0 * kPi * (600.0 * t + 300.0 * t * t / length);
        s[i] += 0.5 * ramp(t, 0.3) * ramp(length - t, 0.6) * std::sin(phase);
    }
    finish(s, 0.01, 0.35, 0.4);
    return s;
}

// A soft two-tone blip, low then high.
Samples analyze()
{
    Samples s = silence(0.32);
    addTone(s, 0.0, 880.0, 1.0, 0.005, 0.09, kSoft, 0.13);
    addTone(s, 0.14, 1318.5, 1.0, 0.005, 0.09, kSoft, 0.18);
    finish(s, 0.003, 0.04, 0.4);
    return s;
}

void putU16(std::string& b, uint32_t v)
{
    b.push_back(char((v >> 8) & 0xff));
    b.push_back(char(v & 0xff));
}

void putU32(std::string& b, uint32_t v)
{
    putU16(b, v >> 16);
    putU16(b, v & 0xffff);
}

// An IEEE 754 80-bit extended number, as COMM stores the sample rate; enough
// for positive whole rates.
void putExtended(std::string& b, uint32_t value)
{
    int exponent = 0;
    while ((value >> exponent) > 1)
        ++exponent;
    const uint64_t mantissa = uint64_t(value) << (63 - exponent);
    putU16(b, uint32_t(16383 + exponent));
    putU32(b, uint32_t(mantissa >> 32));
    putU32(b, uint32_t(mantissa & 0xffffffffu));
}

std::string aiff(const Samples& samples)
{
    const uint32_t frames = uint32_t(samples.size());
    const uint32_t soundBytes = frames * 2;
    std::string b;
    b += "FORM";
    putU32(b, 4 + (8 + 18) + (8 + 8 + soundBytes));
    b += "AIFF";
    b += "COMM";
    putU32(b, 18);
    putU16(b, 1);      // channels
    putU32(b, frames); // sample frames
    putU16(b, 16);     // bits per sample
    putExtended(b, kRate);
    b += "SSND";
    putU32(b, 8 + soundBytes);
    putU32(b, 0); // offset
    putU32(b, 0); // block size
    for (double v : samples) {
        const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        putU16(b, uint32_t(uint16_t(int16_t(q))));
    }
    return b;
}

bool write(const std::filesystem::path& path, const std::string& bytes)
{
    // Written beside the target and renamed, so a failed run leaves no half file.
    const std::filesystem::path partial = path.string() + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        if (!file)
            return false;
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    return !error;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s\n", folder.c_str());
        return 1;
    }
    const struct {
        const char* name;
        Samples (*make)();
    } sounds[] = {
        {"defaultSound.aif", defaultSound}, {"intro.aif", intro}, {"music.aif", music},
        {"magic.aif", magic},               {"analyze.aif", analyze},
    };
    for (const auto& sound : sounds) {
        if (!write(folder / sound.name, aiff(sound.make()))) {
            std::fprintf(stderr, "cannot write %s\n", (folder / sound.name).c_str());
            return 1;
        }
    }
    return 0;
}
