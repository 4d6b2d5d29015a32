// The random source of a lens flare's copies. Each flare draws from its own
// generator seeded by its element's identity text, so the same element
// rebuilds the same copies (a reopened project, a restored session, undo of
// a delete) and a new element gets new ones. Fixed algorithms throughout
// (FNV-1a for the seed, splitmix64 for the stream, doubles from the raw
// bits) so every build of the program draws the same numbers.
#pragma once

#include <QString>

#include <cstdint>

class FlareRandom {
public:
    explicit FlareRandom(std::uint64_t seed) : state_(seed) {}

    // A generator for the element whose `ID` is `id`.
    static FlareRandom forElement(const QString& id);
    // The 64-bit FNV-1a hash of the text's UTF-8 bytes.
    static std::uint64_t seedOf(const QString& id);

    std::uint64_t next();
    // Uniform in [0, 1): the top 53 bits of one draw.
    double unit();
    // Uniform in [a, b) for a < b.
    double uniform(double a, double b);

    // How many numbers were drawn so far.
    int draws() const { return draws_; }

private:
    std::uint64_t state_;
    int draws_ = 0;
};
