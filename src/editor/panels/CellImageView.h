// The image view of the panel cells: an image placed by a content mode, with
// an optional background, an inside border, an opacity, and a template mode
// in which only the image's alpha is drawn, in the tint colour.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

class CellImageView : public QWidget {
    Q_OBJECT
public:
    enum class ContentMode { scaleToFill, aspectFit, aspectFill };

    explicit CellImageView(QWidget* parent = nullptr);

    const QImage& image() const { return image_; }
    void setImage(const QImage& image);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    // Clipping keeps an aspect-filled image inside the view's bounds; a child
    // widget never draws outside its parent either way.
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);
    std::optional<QColor> backgroundColour() const { return background_; }
    void setBackgroundColour(std::optional<QColor> colour);
    double borderWidth() const { return borderWidth_; }
    QColor borderColour() const { return borderColour_; }
    void setBorder(double width, const QColor& colour);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool rendersAsTemplate() const { return template_; }
    void setRendersAsTemplate(bool on);
    QColor tintColour() const { return tint_; }
    void setTintColour(const QColor& colour);

    // Where an image of `imageSize` lands in `bounds` under `mode`.
    static QRectF imageRect(const QSizeF& imageSize, const QRectF& bounds, ContentMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    ContentMode contentMode_ = ContentMode::scaleToFill;
    bool clipsToBounds_ = false;
    std::optional<QColor> background_;
    double borderWidth_ = 0.0;
    QColor borderColour_ = Qt::black;
    double alpha_ = 1.0;
    bool template_ = false;
    QColor tint_ = Qt::white;
    QImage tinted_;  // the template image in the tint, made on demand
};
