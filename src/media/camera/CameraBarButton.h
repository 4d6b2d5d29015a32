// The buttons of the camera screen's bars: a text button (Cancel, Skip,
// Retake, Use Photo), the flash, grid, camera-switch and library icons, and
// the round shutter. A button has a selected state of its own, apart from
// clicks, which the screen's actions set (the flash is on, the front camera
// is wanted, the grid is hidden); a disabled button is drawn faded.
#pragma once

#include <QAbstractButton>

class CameraBarButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Glyph { text, flash, grid, switchCamera, library, shutter };

    CameraBarButton(Glyph glyph, const QString& text, QWidget* parent = nullptr);

    Glyph glyph() const { return glyph_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintIcon(QPainter& painter, const QRectF& box, const QColor& colour) const;

    Glyph glyph_;
    bool selected_ = false;
};
