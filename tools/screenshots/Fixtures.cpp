/*
 * Paints landscape pictures and fills the shared document library with sample projects, computing
 * everything from an index or seed so that each run gives the same content. For each index, the
 * project writer asks for a description (size, prompt, optional video name), paints a picture of
 * that size with the index as seed, and hands picture and metadata to the library. Neither the
 * painting nor the description touches the library, so screens can also use a picture alone.
 */
#include "Fixtures.h"

#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLEntry.h"
#include "storage/PDLMetadata.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>
#include <QDateTime>

#include <cmath>

#include <memory>

namespace screenshots {

namespace {

const QStringList kPrompts = {
    QStringLiteral("A quiet fjord at dawn, mist on the water"),
    QStringLiteral("Desert dunes under a violet evening sky"),
    QStringLiteral("Alpine meadow with a wooden hut and snowy peaks"),
    QStringLiteral("Neon city rooftops after rain"),
    QStringLiteral("Lavender fields rolling to the horizon"),
    QStringLiteral("A lighthouse on black cliffs in a storm"),
    QStringLiteral("Autumn forest path with golden light"),
};

QPainterPath ridge(int width, int height, double base, double amplitude, double phase)
{
    QPainterPath path(QPointF(0, height));
    for (int x = 0; x <= width; x += 8) {
        const double t = double(x) / width;
        const double y = base + amplitude * (0.6 * std::sin(t * 6.3 + phase) + 0.4 * std::sin(t * 13.1 + phase * 2.0));
        path.lineTo(x, y * height);
    }
    path.lineTo(width, height);
    path.closeSubpath();
    return path;
}

} // namespace

QImage scenePicture(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Seed 7 gives 329 + 200 = 529, so hue 169. Seeds must not be negative, since the remainder
    // could then be a negative hue.
    const int hue = (seed * 47 + 200) % 360;
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0.0, QColor::fromHsv(hue, 160, 120));
    sky.setColorAt(0.7, QColor::fromHsv((hue + 40) % 360, 110, 235));
    painter.fillRect(image.rect(), sky);

    // The sun's x stays between 0.25 and 0.745 of the width; seed 7 gives 259 % 100 = 59, so
    // 0.545.
    const QPointF sun(width * (0.25 + 0.5 * ((seed * 37) % 100) / 100.0), height * 0.42);
    QRadialGradient glow(sun, height * 0.3);
    glow.setColorAt(0.0, QColor(255, 240, 200, 230));
    glow.setColorAt(0.15, QColor(255, 220, 160, 200));
    glow.setColorAt(1.0, QColor(255, 220, 160, 0));
    // Beyond the glow's radius the last, fully transparent stop carries on, so filling the whole
    // picture leaves the rest of the sky as it was.
    painter.fillRect(image.rect(), glow);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((hue + 180) % 360, 90, 110));
    painter.drawPath(ridge(width, height, 0.62, 0.06, seed * 0.7));
    // The nearer ridge is painted second to cover the foot of the farther one; its crest, at 0.71
    // to 0.81, lies wholly below the other's.
    painter.setBrush(QColor::fromHsv((hue + 200) % 360, 120, 60));
    painter.drawPath(ridge(width, height, 0.76, 0.05, seed * 1.3 + 2.0));
    return image;
}

ProjectFixture sampleProject(int k)
{
    static const QSize shapes[] = {{1200, 800}, {800, 1200}, {1000, 1000}, {1600, 900}, {900, 1400}};
    ProjectFixture fixture;
    // Five shapes against seven prompts: a pairing comes back only after 35 projects. `k` must not
    // be negative.
    const QSize shape = shapes[k % 5];
    fixture.width = shape.width();
    fixture.height = shape.height();
    fixture.prompt = kPrompts[k % kPrompts.size()];
    // The same remainder picks the 1600 × 900 shape, so video projects (3, 8, 13 …) are all
    // widescreen.
    if (k % 5 == 3)
        fixture.videoFilename = QStringLiteral("video-%1.mp4").arg(k);
    return fixture;
}

int writeProjects(int count)
{
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    const QDateTime newest(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    int written = 0;
    for (int k = 0; k < count; ++k) {
        const ProjectFixture fixture = sampleProject(k);
        const QImage photo = scenePicture(fixture.width, fixture.height, k);
        auto data = std::make_shared<PDLData>(photo);
        auto metadata = std::make_shared<PDLMetadata>(photo.scaled(300, 300, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                                                      fixture.prompt, fixture.videoFilename);
        // Comparing sizes shows whether the call appended an entry; otherwise `last()` would be an
        // older project and get the wrong date.
        const int before = library.objects.size();
        if (!library.createNewObjectWithData(data, metadata))
            continue;
        // Packages written within one second share a modification time; a
        // fixed hour apart keeps the list in fixture order, newest first.
        if (library.objects.size() > before)
            library.objects.last()->version = PDLFileVersion{newest.addSecs(-3600LL * k)};
        ++written;
    }
    return written;
}

} // namespace screenshots
