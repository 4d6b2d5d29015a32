// Writes the demonstration photos and their depth maps: small ray-cast
// scenes (spheres on a tiled floor under a sky) rendered twice, once as a
// shaded photo and once as the distance of each pixel from the camera, near
// dark and far light, the way the program's own depth maps read.
// Usage: vl_depth_demo <output dir>
//
// Everything is computed from fixed numbers: the same build writes the same
// bytes.
#include <QDir>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Vec {
    double x = 0, y = 0, z = 0;
    Vec operator+(Vec o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator-(Vec o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator*(double s) const { return {x * s, y * s, z * s}; }
    double dot(Vec o) const { return x * o.x + y * o.y + z * o.z; }
    Vec normalised() const
    {
        const double l = std::sqrt(dot(*this));
        return {x / l, y / l, z / l};
    }
};

struct Sphere {
    Vec centre;
    double radius;
    Vec colour;  // 0…1
};

struct Scene {
    std::vector<Sphere> spheres;
    Vec floorA, floorB;   // the two tile colours
    Vec skyTop, skyHorizon;
    Vec light;            // direction towards the light
};

constexpr double floorY = -1.0;
constexpr double nearest = 1.5;   // depth mapped to black
constexpr double farthest = 30.0; // depth mapped to white (the sky too)

struct Hit {
    double t;
    Vec point;
    Vec normal;
    Vec colour;
};

std::optional<Hit> intersect(const Scene& scene, Vec origin, Vec dir)
{
    std::optional<Hit> best;
    for (const Sphere& s : scene.spheres) {
        const Vec oc = origin - s.centre;
        const double b = oc.dot(dir);
        const double c = oc.dot(oc) - s.radius * s.radius;
        const double disc = b * b - c;
        if (disc < 0)
            continue;
        const double t = -b - std::sqrt(disc);
        if (t > 1e-6 && (!best || t < best->t)) {
            const Vec p = origin + dir * t;
            best = Hit{t, p, (p - s.centre).normalised(), s.colour};
        }
    }
    if (dir.y < -1e-9) {
        const double t = (floorY - origin.y) / dir.y;
        if (t > 1e-6 && (!best || t < best->t)) {
            const Vec p = origin + dir * t;
            const bool odd = (int(std::floor(p.x)) + int(std::floor(p.z))) & 1;
            best = Hit{t, p, {0, 1, 0}, odd ? scene.floorA : scene.floorB};
        }
    }
    return best;
}

Vec sky(const Scene& scene, Vec dir)
{
    const double k = std::clamp(dir.y * 2.5, 0.0, 1.0);
    return scene.skyHorizon * (1 - k) + scene.skyTop * k;
}

Vec shade(const Scene& scene, Vec origin, Vec dir)
{
    const auto hit = intersect(scene, origin, dir);
    if (!hit)
        return sky(scene, dir);
    const Vec l = scene.light.normalised();
    const bool shadowed = intersect(scene, hit->point + hit->normal * 1e-4, l).has_value();
    const double diffuse = shadowed ? 0 : std::max(0.0, hit->normal.dot(l));
    const Vec reflected = dir - hit->normal * (2 * dir.dot(hit->normal));
    const double specular = shadowed ? 0 : std::pow(std::max(0.0, reflected.dot(l)), 40) * 0.5;
    Vec c = hit->colour * (0.25 + 0.75 * diffuse) + Vec{1, 1, 1} * specular;
    // Haze towards the horizon colour with distance.
    const double haze = 1 - std::exp(-hit->t / 40);
    return c * (1 - haze) + scene.skyHorizon * haze;
}

// Distance along the camera axis, as depth maps of cameras measure it.
double depthAt(const Scene& scene, Vec origin, Vec dir)
{
    const auto hit = intersect(scene, origin, dir);
    return hit ? std::min(hit->t * dir.z, farthest) : farthest;
}

Vec rayThrough(double px, double py, int width, int height)
{
    const double aspect = double(width) / height;
    const double fov = 0.8;  // half-height of the image plane at distance 1
    const double x = (2 * px / width - 1) * aspect * fov;
    const double y = (1 - 2 * py / height) * fov;
    // A camera looking slightly down onto the floor.
    const double tilt = -0.12;
    return Vec{x, y * std::cos(tilt) + std::sin(tilt), -y * std::sin(tilt) + std::cos(tilt)}.normalised();
}

int channel(double v) { return int(std::clamp(std::pow(std::clamp(v, 0.0, 1.0), 1 / 2.2) * 255 + 0.5, 0.0, 255.0)); }

bool render(const Scene& scene, const QString& photoPath, const QString& depthPath)
{
    const Vec eye{0, 0.2, 0};
    const int w = 960, h = 720;
    QImage photo(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < w; ++x) {
            Vec sum;
            for (int s = 0; s < 4; ++s)  // 2 × 2 samples per pixel
                sum = sum + shade(scene, eye, rayThrough(x + 0.25 + 0.5 * (s & 1), y + 0.25 + 0.5 * (s >> 1), w, h));
            sum = sum * 0.25;
            row[x] = qRgb(channel(sum.x), channel(sum.y), channel(sum.z));
        }
    }
    // The depth map has half the photo's resolution, as a camera's does.
    const int dw = w / 2, dh = h / 2;
    QImage depth(dw, dh, QImage::Format_Grayscale8);
    for (int y = 0; y < dh; ++y) {
        uchar* row = depth.scanLine(y);
        for (int x = 0; x < dw; ++x) {
            const double d = depthAt(scene, eye, rayThrough(x + 0.5, y + 0.5, dw, dh));
            const double v = (std::log(std::max(d, nearest)) - std::log(nearest)) / (std::log(farthest) - std::log(nearest));
            row[x] = uchar(std::clamp(v, 0.0, 1.0) * 255 + 0.5);
        }
    }
    return photo.save(photoPath, "JPEG", 92) && depth.save(depthPath, "JPEG", 95);
}

std::vector<Scene> scenes()
{
    return {
        // A red ball close by, two further back.
        {{{{-0.9, -0.35, 3.2}, 0.65, {0.85, 0.15, 0.12}},
          {{1.4, -0.3, 6.5}, 0.7, {0.15, 0.45, 0.85}},
          {{-2.5, 0.2, 11.0}, 1.2, {0.9, 0.8, 0.2}}},
         {0.75, 0.72, 0.68}, {0.35, 0.33, 0.3}, {0.25, 0.45, 0.85}, {0.85, 0.88, 0.92}, {-0.5, 0.8, -0.4}},
        // A row of balls leading away.
        {{{{0.9, -0.5, 2.6}, 0.5, {0.95, 0.6, 0.1}},
          {{0.4, -0.5, 4.6}, 0.5, {0.2, 0.7, 0.3}},
          {{-0.1, -0.5, 6.6}, 0.5, {0.6, 0.2, 0.8}},
          {{-0.6, -0.5, 8.6}, 0.5, {0.1, 0.6, 0.8}},
          {{-1.1, -0.5, 10.6}, 0.5, {0.9, 0.3, 0.4}}},
         {0.9, 0.9, 0.88}, {0.2, 0.22, 0.25}, {0.45, 0.3, 0.6}, {0.98, 0.75, 0.55}, {0.6, 0.5, -0.3}},
        // One large subject against a distant group.
        {{{{0.2, -0.05, 3.0}, 0.95, {0.92, 0.92, 0.95}},
          {{-3.0, -0.4, 14.0}, 0.6, {0.8, 0.2, 0.2}},
          {{2.6, -0.4, 15.0}, 0.6, {0.2, 0.8, 0.2}},
          {{0.0, -0.4, 18.0}, 0.6, {0.2, 0.3, 0.9}}},
         {0.55, 0.6, 0.5}, {0.3, 0.36, 0.28}, {0.15, 0.3, 0.6}, {0.7, 0.8, 0.9}, {0.3, 0.9, -0.5}},
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output dir>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const auto all = scenes();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const int n = int(i) + 1;
        const QString photo = out + QStringLiteral("/depthDemo%1.jpg").arg(n);
        const QString depth = out + QStringLiteral("/depthDemo%1_d.jpg").arg(n);
        if (!render(all[i], photo, depth)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(photo));
            return 1;
        }
    }
    return 0;
}
