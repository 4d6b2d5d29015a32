// The pieces of the explore screen: the feature buttons (plain and with the
// pulsing glow outline), the remix style button, the video banner and the
// gallery cell. Each draws itself from the fields it was made with; sizes
// follow the idiom given when it is made. Main thread only.
#pragma once

#include "browse/explore/ExploreDocumentStore.h"

#include <QAbstractButton>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace platform::ui {
class LoopingPlayerView;
}

// A feature button: the symbol beside the text in a rounded outline.
class ExploreButton : public QAbstractButton {
    Q_OBJECT
public:
    ExploreButton(const QString& text, const QString& icon, std::function<void()> handler, bool tablet,
                  QWidget* parent = nullptr);

    // The label's frame inside the 4-point padding (points).
    static QSize frameSize(bool tablet) { return tablet ? QSize(160, 70) : QSize(110, 70); }
    static constexpr int padding = 4;

    const QString& icon() const { return icon_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The outline: its corner radius, colour, scale and opacity.
    virtual void paintOutline(QPainter& painter, const QRectF& frame);
    void paintLabel(QPainter& painter, const QRectF& frame);

    QString icon_;
    bool tablet_;

private:
    std::function<void()> handler_;
};

// The feature button whose white outline pulses between 0.98 and 1.02 of its
// size (opacity 1.0 and 0.4), easing in and out over one second each way,
// for as long as it is on screen. Time comes from the dispatch clock.
class ExploreButtonGlow : public ExploreButton {
    Q_OBJECT
public:
    ExploreButtonGlow(const QString& text, const QString& icon, std::function<void()> handler, bool tablet,
                      QWidget* parent = nullptr);

    struct Glow {
        double scale;
        double opacity;
    };
    // The outline `elapsed` seconds after the pulse started.
    static Glow glowAt(double elapsed);

    // Set true when the button first comes on screen.
    bool animate() const { return animate_; }
    // The outline as it is drawn now.
    Glow currentGlow() const;

protected:
    void paintOutline(QPainter& painter, const QRectF& frame) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleFrame();

    bool animate_ = false;
    bool ticking_ = false;
    unsigned generation_ = 0;
    double startedAt_ = 0.0;
};

// A remix style: its picture filling 130 × 130 points with rounded corners
// and its name along the bottom edge.
class RemixButton : public QAbstractButton {
    Q_OBJECT
public:
    RemixButton(const QString& text, const QString& icon, std::function<void()> handler, QWidget* parent = nullptr);

    static constexpr int side = 130;
    const QString& icon() const { return icon_; }
    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    QImage picture_;
    std::function<void()> handler_;
};

// The video banner: a black band of the banner's aspect ratio with the player
// view over it. The player view takes no mouse input, so a click anywhere on
// the band is the banner's `tapped`. Appearing starts playback 0.2 s later
// (a new item for the clip, from the start); disappearing pauses at once.
// The player loops the clip by itself.
class ExploreBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr double startDelay = 0.2;

    ExploreBanner(bool tablet, QWidget* parent = nullptr);

    platform::ui::LoopingPlayerView* playerView() const { return player_; }
    // Width over height: 20:7 on the tablet, 20:9 elsewhere.
    double aspectRatio() const { return tablet_ ? 20.0 / 7.0 : 20.0 / 9.0; }
    // How many times the clip was put in as a new item.
    int itemsMade() const { return itemsMade_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void tapped();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void startPlayback();

    bool tablet_;
    platform::ui::LoopingPlayerView* player_ = nullptr;
    unsigned showing_ = 0;
    int itemsMade_ = 0;
};

// One picture of the gallery: the row's icon filling the cell's width at its
// aspect ratio, at most 400 (tablet) or 250 points high, with rounded corners.
// A click is `tapped`; the context menu offers "Copy Prompt".
class ExploreGalleryCell : public QWidget {
    Q_OBJECT
public:
    ExploreGalleryCell(ExploreGalleryRow row, bool tablet, QWidget* parent = nullptr);

    const ExploreGalleryRow& row() const { return row_; }
    static double maximumHeight(bool tablet) { return tablet ? 400.0 : 250.0; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // The context menu of the cell (shown on a right click; its one action
    // copies the row's prompt).
    QMenu* makeContextMenu();
    // The menu shown last; null when none is open.
    QMenu* contextMenu() const { return menu_; }

signals:
    void tapped(const ExploreGalleryRow& row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ExploreGalleryRow row_;
    bool tablet_;
    bool pressed_ = false;
    QPointer<QMenu> menu_;
};
