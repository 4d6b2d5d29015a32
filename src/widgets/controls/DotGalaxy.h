// A waiting animation: a slowly turning cloud of 300 small squares seen in
// perspective, each taking a new random colour at every frame so that the
// cloud twinkles. Transparent around the squares. Every 0.05 s the frame is
// recomputed from the absolute time and the dots made when the view first came
// on screen.
#pragma once

#include "widgets/controls/WaitingCloud.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QUuid>
#include <QWidget>

class QPainter;

struct Dot {
    QUuid id;
    double randomX = 0;
    double randomY = 0;
    double randomZ = 0;

    static Dot random(const waiting_cloud::RandomSource& source);
};

// A colour whose red, green and blue are uniform draws in that order; the
// opacity is 1 or, when asked, a fourth draw.
QColor randomColor(const waiting_cloud::RandomSource& source, bool randomOpacity = false);
// A grey of uniform white level; the opacity as above.
QColor randomGreyColor(const waiting_cloud::RandomSource& source, bool randomOpacity = false);

class DotGalaxy : public QWidget {
public:
    explicit DotGalaxy(QWidget* parent = nullptr);
    ~DotGalaxy() override;

    static constexpr double tickInterval = 0.05;

    double morphAmount = 0;
    QList<Dot> dots;
    int dotCount = 300;
    QList<QColor> colors;
    double fadeDuration = 5.5;
    double waitDuration = 5.0;
    double diameter = 60;

    // Makes `dotCount` new dots unless that many are there already; in every
    // case the cloud goes back to its random form. Runs each time the view
    // comes on screen.
    void prepareDots();

    struct Square {
        QRectF rect;
        QColor colour;
    };
    // The squares at `time` (seconds since 1 January 2001) in a view of
    // `size`, in drawing order, with colours drawn from `random`.
    QList<Square> frameAt(double time, const QSizeF& size, const waiting_cloud::RandomSource& random) const;
    // Paints the frame at `time` over `size` on whatever is there (the view is
    // transparent), drawing the colours from the view's random source.
    void paintFrame(QPainter& painter, const QSizeF& size, double time);

    void setRandomSource(waiting_cloud::RandomSource source) { random_ = std::move(source); }
    void setClock(waiting_cloud::Clock clock);
    double tickDate() const { return tickDate_; }
    const waiting_cloud::PeriodicTimeline& timeline() const { return *timeline_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    waiting_cloud::RandomSource random_;
    waiting_cloud::PeriodicTimeline* timeline_;
    double tickDate_ = 0;
};
