// The presets grid: a full-screen chooser of the video effect presets under a
// heading with the presenter's title and a close button. The first two
// records of the catalogue are not offered; every other preset is a picture
// card with its name, the current one (the job model's `presetID` when the
// grid was built) outlined in teal. A tap on a card makes that preset the job
// model's `presetID` and closes the grid 0.3 s later; the close button closes
// it at once and changes nothing. The choice travels only through the job
// model. Four columns on the tablet idiom (the desktop), two otherwise.
#pragma once

#include "catalogue/VideoPresetType.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace platform::ui {
enum class DeviceIdiom;
}

class VideoPresetsView : public QWidget {
    Q_OBJECT
public:
    explicit VideoPresetsView(QString title, QWidget* parent = nullptr);

    // Seconds from a card tap to the grid closing.
    static constexpr double dismissDelay = 0.3;
    static constexpr double maximumCardHeight = 200;
    static constexpr double cornerRadius = 16;
    static constexpr int rowSpacing = 20;
    static constexpr int topPadding = 60;

    // The records shown, in table order: all but the first two.
    static QList<VideoPresetType> shownPresets(const QList<VideoPresetType>& presets);
    static int columnCount(platform::ui::DeviceIdiom idiom);
    // A card's picture height for a column `width` wide: the picture fills
    // the width with its aspect ratio kept, cropped to at most 200 points; a
    // missing picture keeps a 16:9 frame.
    static double cardHeight(double width, const QSize& pictureSize);
    // Horizontal padding around each card's picture.
    static int cardPadding(platform::ui::DeviceIdiom idiom);

    const QString& title() const { return title_; }
    int columns() const { return columns_; }
    // The cards, in grid order, and which of them were drawn as current.
    QList<QWidget*> cards() const { return cards_; }
    const QList<VideoPresetType>& cardPresets() const { return presets_; }
    bool isCurrentCard(int index) const;
    QPushButton* closeButton() const { return closeButton_; }
    QLabel* titleLabel() const { return titleLabel_; }

    // A tap on the card of `index`.
    void selectCard(int index);
    // Closes the grid (the close button does this).
    void dismiss();

signals:
    // The grid closed (by a card after its delay, or by the close button).
    void dismissed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutHeading();

    QString title_;
    int columns_ = 2;
    int currentPresetID_ = 0;
    QList<VideoPresetType> presets_;
    QList<QWidget*> cards_;
    QScrollArea* scroll_ = nullptr;
    QWidget* heading_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    bool dismissing_ = false;
};
