// Lens flares on a real canvas view, grabbed from the screen: every preset
// of the flare table on the default photograph (saved as one contact sheet),
// each only brightening the photograph and each looking unlike the others;
// and "TELEPHOTO2" with its light at the canvas centre, 10 points inside
// the border and 40 points beyond it, where the border glares come and go.
#include "canvas/element/ElementView.h"
#include "canvas/flare/FlareImageView.h"
#include "canvas/flare/FlarePresetTable.h"
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "model/OEElementProperties.h"
#include "platform/Services.h"
#include "platform/resources/Resources.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kWidth = 640, kHeight = 400;

int brightness(QRgb p) { return (qRed(p) * 30 + qGreen(p) * 59 + qBlue(p) * 11) / 100; }

class FlareGrab : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        host.setBackgroundBrush(Qt::black);
        host.resize(kWidth, kHeight);
        host.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        host.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        host.show();
        const QImage photo = platform::Services::current().resources().image(QStringLiteral("defaultImage.jpg"));
        ASSERT_FALSE(photo.isNull());
        photoView = new CanvasImageView(photo.scaled(kWidth, kHeight, Qt::KeepAspectRatioByExpanding,
                                                     Qt::SmoothTransformation)
                                            .copy(0, 0, kWidth, kHeight));
        host.rootView()->addSubview(photoView);
    }

    // A flare placed as the editor places one, its light at `light`.
    ElementView* addFlare(const QString& name, const QPointF& light)
    {
        auto* flare = new ElementView(300);
        flare->ID = QStringLiteral("GRAB-") + name; // the same copies on every run
        photoView->addSubview(flare);
        flare->setCenter(QPointF(kWidth * 0.5, kHeight * 0.5));
        flare->parentSize = QSizeF(kWidth * 2, kHeight * 2);
        flare->parentCenter = QPointF(kWidth, kHeight);
        EXPECT_TRUE(flare->buildFlarePreset(name)) << qPrintable(name);
        flare->centerElement(light);
        flare->applyBlendMode(1);
        flare->ep->brightness = 0.35f;
        flare->applyFilters();
        flare->setShowEditingHandlers(false);
        return flare;
    }

    QImage grab() { return host.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    static QString folder()
    {
        const QString f = QStringLiteral(VISTALOOM_GRAB_DIR);
        QDir().mkpath(f);
        return f;
    }

    CanvasHost host;
    CanvasImageView* photoView = nullptr;
};

TEST_F(FlareGrab, EveryPresetOnTheDefaultPhotoBrightensItInItsOwnWay)
{
    const auto table = FlarePresetTable::shared();
    ASSERT_TRUE(table);
    const QImage plain = grab();
    ASSERT_EQ(plain.size(), QSize(kWidth, kHeight));

    // Four columns of half-size cells, each labelled with its preset.
    const int columns = 4, cellW = kWidth / 2, cellH = kHeight / 2, label = 18;
    const int rows = int((table->presets.size() + columns - 1) / columns);
    QImage sheet(columns * cellW, rows * (cellH + label), QImage::Format_RGB32);
    sheet.fill(QColor(16, 16, 18));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(QColor(220, 220, 220));

    QList<QImage> shots;
    const QPointF light(kWidth * 0.3, kHeight * 0.32);
    for (qsizetype i = 0; i < table->presets.size(); ++i) {
        const QString name = table->presets[i].name;
        SCOPED_TRACE(qPrintable(name));
        ElementView* flare = addFlare(name, light);
        const QImage shot = grab();
        delete flare;
        const QRect cell(int(i % columns) * cellW, int(i / columns) * (cellH + label), cellW, cellH);
        painter.drawImage(cell, shot);
        painter.drawText(QRect(cell.left(), cell.bottom() + 1, cellW, label), Qt::AlignCenter, name);

        // Screen blending never darkens, and the light source shines.
        int darker = 0, lit = 0;
        for (int y = 0; y < kHeight; y += 2)
            for (int x = 0; x < kWidth; x += 2) {
                const QRgb a = shot.pixel(x, y), b = plain.pixel(x, y);
                darker += qRed(a) < qRed(b) - 2 || qGreen(a) < qGreen(b) - 2 || qBlue(a) < qBlue(b) - 2;
                lit += brightness(a) > brightness(b) + 12;
            }
        EXPECT_EQ(darker, 0);
        EXPECT_GT(lit, 400) << "the flare lights a visible part of the photo";
        EXPECT_GT(brightness(shot.pixel(light.toPoint())), brightness(plain.pixel(light.toPoint())) + 40);
        shots << shot;
    }
    painter.end();
    ASSERT_TRUE(sheet.save(folder() + QStringLiteral("/flare_presets_%1.png").arg(QGuiApplication::platformName())));

    // No two presets look alike: the light they add differs clearly.
    for (qsizetype a = 0; a < shots.size(); ++a)
        for (qsizetype b = a + 1; b < shots.size(); ++b) {
            double difference = 0;
            for (int y = 0; y < kHeight; y += 4)
                for (int x = 0; x < kWidth; x += 4) {
                    const QRgb p = shots[a].pixel(x, y), q = shots[b].pixel(x, y);
                    difference += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                        + std::abs(qBlue(p) - qBlue(q));
                }
            difference /= (kWidth / 4) * (kHeight / 4) * 3.0;
            EXPECT_GT(difference, 1.0) << qPrintable(table->presets[a].name) << " and "
                                       << qPrintable(table->presets[b].name);
        }
}

TEST_F(FlareGrab, Telephoto2AtTheCentreNearTheBorderAndBeyondIt)
{
    const QImage plain = grab();
    struct Place {
        const char* what;
        QPointF light;
        double edgeAlpha; // of the border glares after the layout
    };
    const Place places[] = {
        {"centre", {kWidth * 0.5, kHeight * 0.5}, 0},
        {"near the border", {10, kHeight * 0.5}, 0.5},
        {"beyond the border", {-40, kHeight * 0.5}, 0.5},
    };
    QImage strip(kWidth * 3, kHeight, QImage::Format_RGB32);
    QPainter painter(&strip);
    QList<QImage> shots;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(places[i].what);
        ElementView* flare = addFlare(QStringLiteral("TELEPHOTO2"), places[i].light);
        ASSERT_EQ(flare->flareElementViews.size(), 59);
        for (int e : {4, 5}) // the two glares at the light
            EXPECT_NEAR(flare->flareElementViews[e]->alpha(), places[i].edgeAlpha, 1e-9);
        const QImage shot = grab();
        painter.drawImage(QPoint(i * kWidth, 0), shot);
        shots << shot;
        delete flare;
    }
    painter.end();
    ASSERT_TRUE(strip.save(folder() + QStringLiteral("/flare_telephoto2_%1.png").arg(QGuiApplication::platformName())));

    const auto added = [&](const QImage& shot, const QRect& area) {
        long sum = 0;
        for (int y = area.top(); y <= area.bottom(); y += 2)
            for (int x = area.left(); x <= area.right(); x += 2)
                sum += brightness(shot.pixel(x, y)) - brightness(plain.pixel(x, y));
        return sum;
    };
    const QRect leftEdge(0, kHeight / 2 - 60, 60, 120), rightSide(kWidth - 160, kHeight / 2 - 60, 140, 120);
    // At the centre everything sits on the light: the far side stays dark.
    EXPECT_LT(added(shots[0], rightSide), added(shots[1], rightSide));
    // Near the border the glares light the edge more than the centred light does.
    EXPECT_GT(added(shots[1], leftEdge), added(shots[0], leftEdge));
    // Beyond the border the light itself is off the canvas, yet its glare
    // and the ghosts across the centre still show.
    EXPECT_GT(added(shots[2], leftEdge), 0);
    EXPECT_GT(added(shots[2], rightSide), 0);
}

} // namespace
