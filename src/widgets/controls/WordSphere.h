// The busy view of the prompt-to-image screen: the words of the prompt as a
// slowly turning cloud of text on black, smaller and blurred further back, with
// a colour wave running from the top of the cloud to the bottom once a period.
// Every 0.03 s the frame is recomputed from the absolute time and the words
// placed when the view came on screen; nothing else is kept between frames.
#pragma once

#include "widgets/controls/WaitingCloud.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <memory>

class QPainter;

struct WordDot {
    QUuid id;
    double randomX = 0;
    double randomY = 0;
    double randomZ = 0;
    QString text;

    // A new identity and a random point in the unit ball for `text`.
    static WordDot random(const QString& text, const waiting_cloud::RandomSource& source);
};

enum class SphereShape { sphere, wide };

class WordSphere : public QWidget {
public:
    explicit WordSphere(const QString& prompt, QWidget* parent = nullptr);
    ~WordSphere() override;

    static constexpr double tickInterval = 0.03;

    const QString prompt;
    QStringList promptArray;
    double morphAmount = 0;
    QList<WordDot> dots;
    int dotCount = 100;
    // The colours of the wave in cycle order; never empty.
    QList<QColor> colors;
    double fadeDuration = 5.5;
    double waitDuration = 5.0;
    double diameter = 110;
    double rotation = 0;
    SphereShape sphereShape = SphereShape::sphere;

    // The words shown for `prompt`: split at every single space and repeated
    // in order up to 200 entries (a longer prompt keeps its first 200 words);
    // an empty prompt gives 150 entries alternating "ORVINE" and "ART".
    static QStringList wordsOf(const QString& prompt);
    // Fills `promptArray` and makes one new random dot per entry. Runs each
    // time the view comes on screen.
    void prepareWords();

    // The sRGB components of `from` and `to` mixed by `progress`, opaque.
    static QColor mixColor(const QColor& from, const QColor& to, double progress);

    // One word as a frame shows it.
    struct WordView {
        QString text;
        QPointF centre;    // centre of the word's frame, in view coordinates
        QSizeF frameSize;  // 200 x 20 on the tablet idiom, 100 x 20 elsewhere
        double fontSize = 0;
        QColor colour;
        double blurRadius = 0;
    };
    // The words at `time` (seconds since 1 January 2001) in a view of `size`,
    // in drawing order (a later word on top). Depends on nothing else than the
    // time, the dots, the look fields and the device idiom.
    QList<WordView> frameAt(double time, const QSizeF& size) const;
    // Paints the black background and the frame at `time` over `size`.
    void paintFrame(QPainter& painter, const QSizeF& size, double time);

    void setRandomSource(waiting_cloud::RandomSource source) { random_ = std::move(source); }
    void setClock(waiting_cloud::Clock clock);
    // The time of the last tick (0 before the first).
    double tickDate() const { return tickDate_; }
    const waiting_cloud::PeriodicTimeline& timeline() const { return *timeline_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Sprite;
    const Sprite& sprite(const QString& text, int pixelSize, int blurQuarters, double frameWidth);

    waiting_cloud::RandomSource random_;
    waiting_cloud::PeriodicTimeline* timeline_;
    double tickDate_ = 0;
    QHash<QString, std::shared_ptr<Sprite>> sprites_;
    std::vector<quint32> scratch_;
};
