/*
 * Shows the video presets as a scrolling grid of cards under a fixed heading and stores the one
 * that is tapped. The constructor takes the catalogue, the current preset and the device kind once
 * and builds a card for each shown preset, so later changes to them do not reach an open view. A
 * card reports a tap by its index, which selectCard() looks up in presets_; the chosen ID goes to
 * ModelManager and the view dismisses itself after a short delay. The heading is outside the
 * layout and is placed again on each resize.
 */
#include "ai/screens/VideoPresetsView.h"

#include "ai/video/ModelManager.h"
#include "catalogue/KestruneData.h"
#include "common/SharedConstants.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// One card: the preset's picture filling its frame (cropped), rounded, with
// its border, and the name below. A click anywhere on it runs `tapped`.
class PresetCard : public QWidget {
public:
    // The height depends on both the picture and the font, so updateHeight() comes last. Whether
    // the card is the current one is fixed here and does not change afterwards.
    PresetCard(const VideoPresetType& preset, bool current, int padding, std::function<void()> tapped,
               QWidget* parent)
        : QWidget(parent), name_(preset.name), current_(current), padding_(padding), tapped_(std::move(tapped))
    {
        setObjectName(QStringLiteral("presetCard"));
        setCursor(Qt::PointingHandCursor);
        if (platform::Resources::isPlainName(preset.iconPath))
            picture_ = platform::Resources::shared().image(preset.iconPath);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        font_ = platform::ui::fontNamed(QStringLiteral("Avenir"), 14);
        updateHeight();
    }

    bool current() const { return current_; }

    QRectF pictureRect() const
    {
        // At least 1, so a card narrower than its padding still gives a usable width. A card 200
        // wide with padding 2 has a picture 196 wide, and 110.25 high at 16:9 if the height cap
        // allows it.
        const double width = std::max(1, this->width() - 2 * padding_);
        return QRectF(padding_, 0, width, VideoPresetsView::cardHeight(width, picture_.size()));
    }

    // The 200 is only a starting width; the real height is set from the actual width on each
    // resize.
    QSize sizeHint() const override { return {200, heightFor(200)}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The height follows the width, which is known only once the grid has laid the card out.
        updateHeight();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release has to fall inside the card, so dragging off it before letting go cancels
        // the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tapped_)
            tapped_();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF frame = pictureRect();
        QPainterPath shape;
        shape.addRoundedRect(frame, VideoPresetsView::cornerRadius, VideoPresetsView::cornerRadius);
        // Limits the clip to the picture; the border drawn after restore() needs its outer half
        // unclipped.
        painter.save();
        painter.setClipPath(shape);
        if (!picture_.isNull()) {
            // Fill the frame keeping the aspect ratio; the overflow is cropped.
            const QSizeF filled = QSizeF(picture_.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
            // Centres the scaled picture on the frame. The frame normally has the picture's own
            // shape, so something is cropped only when cardHeight() has capped the height; the
            // excess is then cut equally at top and bottom.
            const QRectF target(frame.center().x() - filled.width() / 2, frame.center().y() - filled.height() / 2,
                                filled.width(), filled.height());
            painter.drawImage(target, picture_);
        }
        painter.restore();
        QColor grey(Qt::gray);
        grey.setAlphaF(0.6f);
        QPen border = current_ ? QPen(tealAccent(), 4) : QPen(grey, 1);
        border.setCapStyle(Qt::FlatCap);
        border.setJoinStyle(Qt::MiterJoin);
        border.setMiterLimit(10);
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);

        painter.setFont(font_);
        painter.setPen(Qt::white);
        const QFontMetrics metrics(font_);
        // The gap of 8 and the font height are the same amounts that heightFor() adds below the
        // picture; changing one place without the other would cut the name off or leave a blank
        // strip.
        painter.drawText(QRectF(0, frame.bottom() + 8, width(), metrics.height()), Qt::AlignCenter,
                         metrics.elidedText(name_, Qt::ElideRight, width()));
    }

private:
    int heightFor(int width) const
    {
        // Repeats the width calculation of pictureRect(), so the two have to stay in step. For
        // width 200, padding 2 and 16:9 without the cap, 110.25 is rounded up to 111 before the
        // gap and the text height are added.
        const double picture = VideoPresetsView::cardHeight(std::max(1, width - 2 * padding_), picture_.size());
        return int(std::ceil(picture)) + 8 + QFontMetrics(font_).height();
    }

    void updateHeight()
    {
        const int height = heightFor(width());
        // Setting the height causes another resize event. The result depends on the width alone,
        // so the second pass finds nothing to change and the sequence ends.
        if (minimumHeight() != height || maximumHeight() != height)
            setFixedHeight(height);
    }

    QString name_;
    bool current_;
    int padding_;
    std::function<void()> tapped_;
    QImage picture_;
    QFont font_;
};

} // namespace

VideoPresetsView::VideoPresetsView(QString title, QWidget* parent) : QWidget(parent), title_(std::move(title))
{
    setObjectName(QStringLiteral("VideoPresetsView"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    const platform::ui::DeviceIdiom idiom = platform::ui::currentIdiom();
    columns_ = columnCount(idiom);
    // Read before the cards are built, because each one compares its preset with this ID to choose
    // its border.
    currentPresetID_ = ModelManager::shared().presetID();
    presets_ = shownPresets(KestruneData::shared().videoPresetTypes);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: black; }"));
    // Made without a parent because the scroll area takes ownership in setWidget() below.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("grid"));
    content->setAutoFillBackground(true);
    content->setPalette(black);
    auto* grid = new QGridLayout(content);
    constexpr int defaultPadding = 16;
    // The extra top margin moves the first row down, as the heading lies over the top of the
    // scroll area. It scrolls away with the grid, so cards can pass under the heading.
    grid->setContentsMargins(defaultPadding, topPadding + defaultPadding, defaultPadding, defaultPadding);
    grid->setVerticalSpacing(rowSpacing);
    grid->setHorizontalSpacing(8);
    grid->setAlignment(Qt::AlignTop);
    const int padding = cardPadding(idiom);
    for (qsizetype i = 0; i < presets_.size(); ++i) {
        const VideoPresetType& preset = presets_.at(i);
        const int index = int(i);
        // The callback keeps the index by value. That index is the position in both presets_ and
        // cards_, so the two lists must keep the same order.
        auto* card = new PresetCard(preset, preset.presetID == currentPresetID_, padding,
                                    [this, index] { selectCard(index); }, content);
        // Fills row by row: index 5 goes to row 2, column 1 with two columns, and to row 1, column
        // 1 with four.
        grid->addWidget(card, index / columns_, index % columns_, Qt::AlignTop);
        cards_.append(card);
    }
    // Equal stretch gives the columns equal shares of the width, whatever the pictures in them
    // measure.
    for (int c = 0; c < columns_; ++c)
        grid->setColumnStretch(c, 1);
    scroll_->setWidget(content);
    layout->addWidget(scroll_);

    // The heading over the top of the grid.
    heading_ = new QWidget(this);
    heading_->setObjectName(QStringLiteral("heading"));
    heading_->setAttribute(Qt::WA_StyledBackground);
    heading_->setStyleSheet(QStringLiteral("#heading { background: rgba(40, 40, 44, 0.78); }"));
    auto* row = new QHBoxLayout(heading_);
    row->setContentsMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding);
    titleLabel_ = new QLabel(title_, heading_);
    titleLabel_->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 20));
    titleLabel_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 0.7); background: transparent;"));
    QColor closeInk(Qt::white);
    closeInk.setAlphaF(0.6f);
    closeButton_ = new QPushButton(platform::ui::systemSymbol(QStringLiteral("xmark"), closeInk), QString(), heading_);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setAccessibleName(QStringLiteral("Close"));
    closeButton_->setToolTip(closeButton_->accessibleName());
    closeButton_->setIconSize(QSize(22, 22));
    closeButton_->setFlat(true);
    closeButton_->setCursor(Qt::PointingHandCursor);
    closeButton_->setFocusPolicy(Qt::NoFocus);
    closeButton_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    // Both spacers flexible; the title stays centred on the row as the spacers share what the button leaves.
    row->addStretch(1);
    row->addWidget(titleLabel_);
    row->addStretch(1);
    row->addWidget(closeButton_);
    row->addSpacing(idiom == platform::ui::DeviceIdiom::pad ? 30 : 16);
    connect(closeButton_, &QPushButton::clicked, this, &VideoPresetsView::dismiss);
    // Gives the heading a place at once, without waiting for the first resize event.
    layoutHeading();
}

// Leaves out the first two entries of the list: five presets give three cards, and two or fewer
// give an empty grid. A card's index is therefore two less than its position in the catalogue.
QList<VideoPresetType> VideoPresetsView::shownPresets(const QList<VideoPresetType>& presets)
{
    return presets.size() <= 2 ? QList<VideoPresetType>() : presets.mid(2);
}

int VideoPresetsView::columnCount(platform::ui::DeviceIdiom idiom)
{
    return idiom == platform::ui::DeviceIdiom::pad ? 4 : 2;
}

int VideoPresetsView::cardPadding(platform::ui::DeviceIdiom idiom)
{
    return idiom == platform::ui::DeviceIdiom::pad ? 12 : 2;
}

double VideoPresetsView::cardHeight(double width, const QSize& pictureSize)
{
    // An empty size counts as 16:9, which also avoids a division by zero. A wide picture gives a
    // low card and a tall one a high card, up to maximumCardHeight.
    const double aspect = pictureSize.isEmpty() ? 16.0 / 9.0 : double(pictureSize.width()) / pictureSize.height();
    return std::min(maximumCardHeight, width / aspect);
}

bool VideoPresetsView::isCurrentCard(int index) const
{
    if (index < 0 || index >= cards_.size())
        return false;
    // The cast holds because the constructor puts nothing but PresetCard objects into cards_.
    return static_cast<const PresetCard*>(cards_.at(index))->current();
}

void VideoPresetsView::selectCard(int index)
{
    if (index < 0 || index >= presets_.size())
        return;
    // Stored at once, while the view is still open. A second tap during the delay replaces the
    // choice, and the extra dismissal it schedules is stopped by dismissing_.
    ModelManager::shared().setPresetID(int(presets_.at(index).presetID));
    QPointer<VideoPresetsView> self(this);
    platform::Dispatch::mainAfter(dismissDelay, [self] {
        if (self)
            self->dismiss();
    });
}

void VideoPresetsView::dismiss()
{
    if (dismissing_)
        return;
    // Set before the signal, so a receiver that calls dismiss() again returns at once and the
    // signal goes out a single time.
    dismissing_ = true;
    emit dismissed();
    // Asked after the signal, since a receiver may already have taken the view down. The view is
    // still used here, so a receiver must not delete it directly; deleteLater() is the way to do
    // that.
    if (platform::ui::Presenter::isPresented(this))
        platform::ui::Presenter::dismiss(this, true);
}

void VideoPresetsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutHeading();
}

void VideoPresetsView::layoutHeading()
{
    // Spans the full width at the height its contents ask for. This has to be repeated on each
    // resize because no layout manages the heading.
    heading_->setGeometry(0, 0, width(), heading_->sizeHint().height());
    // Keeps the heading above the scroll area, which covers the same part of the view.
    heading_->raise();
}
