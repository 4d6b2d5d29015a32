// The home action sheet's panel: a dark card whose corners are rounded by
// `cornerRadius`; with a radius above 0 its content is clipped to the
// rounded shape.
#pragma once

#include <QWidget>

class HomeActionSheetView : public QWidget {
    Q_OBJECT
public:
    explicit HomeActionSheetView(QWidget* parent = nullptr);

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    bool clipsToBounds() const { return cornerRadius_ > 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateClip();

    double cornerRadius_ = 0;
};
