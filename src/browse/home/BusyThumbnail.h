// The tile the projects browser shows above its grid while a video job runs:
// the job's picture at 70 % opacity with a blur that swings from 0 to 5 and
// back (0.05 every 0.03 s on the dispatch clock, about 6 s a swing), under
// the waiting animation and the words "GENERATING VIDEO". The swing runs
// while the tile is on screen.
#pragma once

#include <QImage>
#include <QWidget>

class DotGalaxy;
class QLabel;

class BusyThumbnail : public QWidget {
public:
    static constexpr double tickInterval = 0.03;
    static constexpr double blurStep = 0.05;
    static constexpr double maxBlur = 5;
    static constexpr int maxHeight = 180;

    explicit BusyThumbnail(QImage image, QWidget* parent = nullptr);

    QImage image;
    double blurAmount = 0;
    bool increasing = true;

    void setImage(const QImage& value);
    // One step of the swing.
    void tick();

    DotGalaxy* galaxy() const { return galaxy_; }
    QLabel* label() const { return label_; }
    // Ticks run since the tile was made.
    int ticks() const { return ticks_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleTick();

    DotGalaxy* galaxy_ = nullptr;
    QLabel* label_ = nullptr;
    QImage filled_;
    // Bumped when the tile leaves the screen, so pending ticks of an earlier
    // showing stop.
    int generation_ = 0;
    int ticks_ = 0;
};
